// Just enough of a PDF reader for the tests to read a page back: the page box and the text drawn
// on it. Objects are found by "N 0 obj"; streams are inflated; each string shown is decoded
// through the ToUnicode map of the font it is shown in, so the text is what a viewer would copy.
#pragma once

#include <zlib.h>

#include <cctype>
#include <cstdlib>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace qx::rawplot::test {

struct PdfObject {
  std::string dictionary;  // the object up to its stream, or all of it
  std::string stream;      // inflated when it was compressed
};

inline std::string inflate(const std::string& data) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return {};
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  std::string out;
  char buffer[16384];
  int status = Z_OK;
  // Z_STREAM_END ends the loop on a complete stream. Truncated or damaged input ends it with an
  // error status instead, and whatever was decoded up to there is still returned.
  while (status == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    // The leading :: picks zlib's function; without it the name would find this wrapper.
    status = ::inflate(&z, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - z.avail_out);
  }
  inflateEnd(&z);
  return out;
}

inline std::map<int, PdfObject> pdf_objects(const std::string& pdf) {
  std::map<int, PdfObject> objects;
  // An object number counts only at the start of the text or of a line. If a number occurs twice,
  // the later object replaces the earlier one in the map.
  const std::regex start("(^|[\\r\\n])([0-9]+) 0 obj");
  for (auto it = std::sregex_iterator(pdf.begin(), pdf.end(), start);
       it != std::sregex_iterator(); ++it) {
    const std::size_t from = static_cast<std::size_t>(it->position(0) + it->length(0));
    const std::size_t end = pdf.find("endobj", from);
    const std::string body = pdf.substr(from, end == std::string::npos ? end : end - from);
    PdfObject object;
    const std::size_t stream = body.find("stream");
    object.dictionary = body.substr(0, stream);
    if (stream != std::string::npos) {
      // The data begins after the six letters of the keyword and its line end, CR LF or LF alone.
      // A line end left in front would be taken for the zlib header and inflating would fail.
      std::size_t data = stream + 6;
      if (body.compare(data, 2, "\r\n") == 0) data += 2;
      else if (data < body.size() && body[data] == '\n') ++data;
      // Searching from the back keeps the same letters inside the data from cutting it short. A
      // line end before the keyword stays in raw, but inflating stops at the end of the compressed
      // stream and ignores it.
      const std::string raw = body.substr(data, body.rfind("endstream") - data);
      object.stream = object.dictionary.find("/FlateDecode") != std::string::npos ? inflate(raw)
                                                                                   : raw;
    }
    objects[std::stoi((*it)[2])] = std::move(object);
  }
  return objects;
}

// The first "/Name a b c d" box of the page, as its four numbers.
inline std::vector<double> pdf_page_box(const std::string& pdf, const std::string& name) {
  const std::regex box("/" + name + " \\[ *([-0-9.]+) +([-0-9.]+) +([-0-9.]+) +([-0-9.]+) *\\]");
  std::smatch m;
  if (!std::regex_search(pdf, m, box)) return {};
  return {std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])};
}

using CodeMap = std::map<unsigned, std::string>;  // a font's one-byte codes to UTF-8

// Three bytes are enough because to_unicode passes at most four hex digits. For example 0xB0 gives
// C2 B0, and 0x2013 gives E2 80 93.
inline std::string utf8(unsigned c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | c >> 6);
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | c >> 12);
    s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

inline CodeMap to_unicode(const std::string& cmap) {
  CodeMap codes;
  // Only a two-digit code followed by a four-digit value matches, so <41> <0041> maps code 0x41 to
  // "A", while a pair of two-digit codes such as <00> <ff> is passed over.
  const std::regex pair("<([0-9a-fA-F]{2})> *<([0-9a-fA-F]{4})>");
  for (auto it = std::sregex_iterator(cmap.begin(), cmap.end(), pair);
       it != std::sregex_iterator(); ++it) {
    codes[static_cast<unsigned>(std::stoul((*it)[1], nullptr, 16))] =
        utf8(static_cast<unsigned>(std::stoul((*it)[2], nullptr, 16)));
  }
  return codes;
}

// The strings shown on the page's content streams, one line per show operator.
inline std::vector<std::string> pdf_text(const std::string& pdf) {
  const std::map<int, PdfObject> objects = pdf_objects(pdf);
  auto ref = [](const std::string& text, const std::string& key) -> std::optional<int> {
    std::smatch m;
    if (!std::regex_search(text, m, std::regex(key + " ([0-9]+) 0 R"))) return std::nullopt;
    return std::stoi(m[1]);
  };
  std::map<std::string, CodeMap> fonts;  // by resource name
  const std::regex font_name("/([A-Za-z0-9+-]+) ([0-9]+) 0 R");
  std::vector<int> contents;
  for (const auto& [number, object] : objects) {
    const std::string& d = object.dictionary;
    // This also matches font objects themselves, so unrelated references go through the loop too.
    // Only a reference whose target has a ToUnicode map ends up in fonts.
    if (d.find("/Font") != std::string::npos) {
      for (auto it = std::sregex_iterator(d.begin(), d.end(), font_name);
           it != std::sregex_iterator(); ++it) {
        const auto font = objects.find(std::stoi((*it)[2]));
        if (font == objects.end()) continue;
        if (const std::optional<int> cmap = ref(font->second.dictionary, "/ToUnicode"))
          fonts[(*it)[1]] = to_unicode(objects.at(*cmap).stream);
      }
    }
    // The word boundary keeps out the /Pages tree node. Pages are collected in the order of their
    // object numbers, since the map is sorted by them.
    if (std::regex_search(d, std::regex("/Type */Page\\b"))) {
      if (const std::optional<int> c = ref(d, "/Contents")) contents.push_back(*c);
    }
  }
  std::vector<std::string> lines;
  for (const int number : contents) {
    const std::string& s = objects.at(number).stream;
    const CodeMap* font = nullptr;
    std::string last_name, line;
    // Adds one character code to the current line through the selected font's map. A code the map
    // lacks shows as "?", and before a mapped font is selected nothing is added.
    auto shown = [&](unsigned code) {
      if (font == nullptr) return;
      const auto it = font->find(code);
      line += it == font->end() ? "?" : it->second;
    };
    for (std::size_t i = 0; i < s.size(); ++i) {
      const char c = s[i];
      // The name is remembered because the font comes before its operator: in "/f-0-0 1 Tf" the Tf
      // branch looks up "f-0-0". Setting i to e - 1 lets the loop's own increment land on the
      // character after the name.
      if (c == '/') {
        std::size_t e = i + 1;
        while (e < s.size() && (std::isalnum(static_cast<unsigned char>(s[e])) || s[e] == '-'))
          ++e;
        last_name = s.substr(i + 1, e - i - 1);
        i = e - 1;
      } else if (s.compare(i, 2, "Tf") == 0) {
        const auto it = fonts.find(last_name);
        font = it == fonts.end() ? nullptr : &it->second;
        ++i;
      } else if (c == '(') {
        for (++i; i < s.size() && s[i] != ')'; ++i) {
          if (s[i] != '\\') {
            shown(static_cast<unsigned char>(s[i]));
            continue;
          }
          ++i;
          if (i < s.size() && s[i] >= '0' && s[i] <= '7') {
            unsigned octal = 0;
            // Up to three octal digits make one code: \101 gives 1, then 8, then 65. The loop
            // stops one past the last digit, so i steps back for the increment of the enclosing
            // loop.
            for (int k = 0; k < 3 && i < s.size() && s[i] >= '0' && s[i] <= '7'; ++k, ++i)
              octal = octal * 8 + static_cast<unsigned>(s[i] - '0');
            --i;
            shown(octal);
          } else if (i < s.size()) {
            // Apart from n and r, an escaped character stands for itself, which is how a
            // parenthesis or backslash gets into a string without ending it.
            shown(s[i] == 'n' ? '\n' : s[i] == 'r' ? '\r' : static_cast<unsigned char>(s[i]));
          }
        }
      } else if (s.compare(i, 2, "<<") == 0 || s.compare(i, 2, ">>") == 0) {
        // Dictionary brackets are skipped as a pair before the test for a single '<', which would
        // otherwise read them as a hex string.
        ++i;
      } else if (c == '<') {
        const std::size_t e = s.find('>', i);
        // Two hex digits make one code, as in the one-byte font maps: <4142> shows 0x41 and 0x42.
        for (std::size_t k = i + 1; k + 1 < e; k += 2)
          shown(static_cast<unsigned>(std::stoul(s.substr(k, 2), nullptr, 16)));
        i = e;
      } else if (s.compare(i, 2, "Tj") == 0 || s.compare(i, 2, "TJ") == 0) {
        // All strings since the previous show operator come out as one line, so the pieces of a TJ
        // array are joined and the spacing numbers between them are dropped.
        lines.push_back(line);
        line.clear();
        ++i;
      }
    }
  }
  return lines;
}

}  // namespace qx::rawplot::test
