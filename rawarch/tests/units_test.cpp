// rawarch's parts: the digest, the geometry blobs, the command line, the ordered workers, the
// JSON text.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "gpkg_binary.h"
#include "in_order.h"
#include "rawarch_app.h"
#include "sha256.h"
#include "summary.h"

namespace qx::rawarch {
namespace {

// Feeds `text` to one hasher in consecutive runs of `piece` bytes, the last one shorter when the
// size is no multiple of it. `piece` must not be 0, or the loop would never advance. Empty text
// makes no update() call, so finish() alone has to give the digest of nothing.
std::string digest_in_pieces(const std::string& text, std::size_t piece) {
  Sha256 sha;
  for (std::size_t i = 0; i < text.size(); i += piece) {
    const std::size_t n = std::min(piece, text.size() - i);
    sha.update(std::span(reinterpret_cast<const std::uint8_t*>(text.data() + i), n));
  }
  return to_hex(sha.finish());
}

TEST(Sha256, StandardVectorsInPiecesOfAnySize) {
  struct Case {
    std::string text;
    const char* digest;
  };
  const std::vector<Case> cases = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1'000'000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      {std::string(64, 'x'), "7ce100971f64e7001e8fe5a51973ecdfe1ced42befe7ee8d5fd6219506b5393c"},
  };
  for (const Case& c : cases) {
    // Cuts the trace to 20 characters, as one case is a million bytes long.
    SCOPED_TRACE(c.text.substr(0, 20) + " (" + std::to_string(c.text.size()) + " bytes)");
    // SHA-256 works on 64-byte blocks, so the sizes place the seams differently: size + 1 passes
    // the text in one call and stays above 0 for empty text, 63 leaves a block one byte short, and
    // 65 fills a block and carries one byte over.
    for (std::size_t piece : {c.text.size() + 1, std::size_t{1}, std::size_t{63}, std::size_t{65}})
      EXPECT_EQ(digest_in_pieces(c.text, piece), c.digest) << "pieces of " << piece;
  }
}

// Takes ints so that letters and hex values can stand in one list without narrowing errors.
Blob bytes(std::initializer_list<int> values) {
  Blob b;
  for (int v : values) b.push_back(static_cast<std::uint8_t>(v));
  return b;
}

// Copies the double as it lies in memory, so the bytes are little-endian on a little-endian host,
// which the expected blobs rely on.
void put_le_double(Blob& b, double v) {
  std::uint8_t raw[8];
  std::memcpy(raw, &v, 8);
  b.insert(b.end(), raw, raw + 8);
}

TEST(GeoPackageBlob, PointWithItsEnvelopeOverWkb) {
  Blob blob;
  point_blob(-122.5, 37.75, 4326, blob);
  // Flags 0x03 are bit 0 (little-endian) and envelope indicator 1 in bits 1 to 3. The bytes E6 10
  // are 0x10E6 = 4326, the SRS id.
  Blob expected = bytes({'G', 'P', 0, 0x03, 0xE6, 0x10, 0, 0});
  // The envelope's order is min x, max x, min y, max y, so a point repeats each coordinate.
  for (double v : {-122.5, -122.5, 37.75, 37.75}) put_le_double(expected, v);
  // The WKB head: byte order 1 (little-endian), then type 1 (point) in four bytes.
  const Blob wkb = bytes({1, 1, 0, 0, 0});
  expected.insert(expected.end(), wkb.begin(), wkb.end());
  put_le_double(expected, -122.5);
  put_le_double(expected, 37.75);
  EXPECT_EQ(blob, expected);
}

TEST(GeoPackageBlob, EnvelopeFromTheHeaderOrTheWkb) {
  Blob line;
  // The extremes are spread over the points: min x from the second, max y from the first, max x
  // and min y from the third. A reader that looks at one end of the line alone cannot get -3, 4,
  // -7, 5.
  const std::vector<std::array<double, 2>> points = {{1, 5}, {-3, 2}, {4, -7}};
  line_blob(points, 4326, line);
  // The same line as another writer may store it: no envelope, big-endian WKB.
  Blob bare = bytes({'G', 'P', 0, 0x00, 0, 0, 0x10, 0xE6, 0, 0, 0, 0, 2, 0, 0, 0, 3});
  for (const auto& p : points)
    for (double v : p) {
      std::uint8_t raw[8];
      std::memcpy(raw, &v, 8);
      // Appends the host's bytes backwards, which on a little-endian host gives the big-endian
      // double that byte order 0 announces.
      for (int k = 7; k >= 0; --k) bare.push_back(raw[k]);
    }
  // A multipoint of one 2D point and one empty point (NaN), little-endian, no envelope.
  Blob multi = bytes({'G', 'P', 0, 0x01, 0xE6, 0x10, 0, 0, 1, 4, 0, 0, 0, 2, 0, 0, 0, 1, 1, 0, 0,
                      0});
  put_le_double(multi, 8.0);
  put_le_double(multi, 9.0);
  // The second part of the multipoint has its own byte order and type. Its NaN coordinates must
  // not enter the envelope, which stays 8, 8, 9, 9 from the first point.
  multi.insert(multi.end(), {1, 1, 0, 0, 0});
  put_le_double(multi, std::nan(""));
  put_le_double(multi, std::nan(""));
  // Flags 0x11 are the empty bit (0x10) and little-endian, with no envelope. The blob ends after
  // the WKB type, so there are no coordinates to read.
  const Blob empty = bytes({'G', 'P', 0, 0x11, 0xE6, 0x10, 0, 0, 1, 1, 0, 0, 0});

  struct Case {
    const char* legend;
    Blob blob;
    std::optional<Envelope> envelope;
    bool empty;
  };
  const std::vector<Case> cases = {
      {"ours, from its header", line, Envelope{-3, 4, -7, 5}, false},
      {"big-endian WKB without an envelope", bare, Envelope{-3, 4, -7, 5}, false},
      {"a collection with an empty part", multi, Envelope{8, 8, 9, 9}, false},
      {"the empty flag", empty, std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    const std::optional<BlobInfo> info = read_blob(c.blob);
    // Fatal, because the lines below dereference `info`; the has_value() check guards the envelope
    // in the same way.
    ASSERT_TRUE(info);
    EXPECT_EQ(info->empty, c.empty);
    ASSERT_EQ(info->envelope.has_value(), c.envelope.has_value());
    if (!c.envelope) continue;
    EXPECT_EQ(info->envelope->min_x, c.envelope->min_x);
    EXPECT_EQ(info->envelope->max_x, c.envelope->max_x);
    EXPECT_EQ(info->envelope->min_y, c.envelope->min_y);
    EXPECT_EQ(info->envelope->max_y, c.envelope->max_y);
  }
}

TEST(GeoPackageBlob, DamagedBlobsAreRefusedWithoutReadingPastThem) {
  Blob line;
  line_blob(std::vector<std::array<double, 2>>{{1, 2}, {3, 4}}, 4326, line);
  // A line string that claims 0x7FFFFFFF points and then ends: the count has to be held against
  // the bytes left before it is used.
  Blob bare = bytes({'G', 'P', 0, 0x01, 0xE6, 0x10, 0, 0, 1, 2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F});
  Blob deep = bytes({'G', 'P', 0, 0x01, 0xE6, 0x10, 0, 0});
  // Each turn adds the nine-byte head of a geometry collection (type 7) with one member, which is
  // the next head, so the nesting goes 40 deep.
  for (int i = 0; i < 40; ++i) deep.insert(deep.end(), {1, 7, 0, 0, 0, 1, 0, 0, 0});
  // Flags 0x0B carry 5 in bits 1 to 3 (binary 101), and 0x21 sets the extended bit 0x20. The cut
  // header keeps 20 of its 40 bytes: 8 fixed and 12 of the 32 of the envelope.
  const std::vector<std::pair<const char*, Blob>> cases = {
      {"too short", bytes({'G', 'P', 0})},
      {"not GP", bytes({'X', 'P', 0, 0x03, 0, 0, 0, 0})},
      {"a version other than 0", bytes({'G', 'P', 1, 0x01, 0, 0, 0, 0})},
      {"the extended type", bytes({'G', 'P', 0, 0x21, 0, 0, 0, 0})},
      {"envelope indicator 5", bytes({'G', 'P', 0, 0x0B, 0, 0, 0, 0})},
      {"header cut in its envelope", Blob(line.begin(), line.begin() + 20)},
      {"a point count larger than the blob", bare},
      {"collections nested too deep", deep},
  };
  for (const auto& [legend, blob] : cases) EXPECT_FALSE(read_blob(blob)) << legend;
}

TEST(CommandLine, ModesOptionsAndRefusals) {
  struct Case {
    std::vector<std::string> args;
    const char* error;  // empty: accepted
  };
  // An option that needs a value takes the next argument whatever it looks like: `-j -3` is a bad
  // number, not an unknown option, and `--into a` uses up `a`, leaving no log.
  const std::vector<Case> cases = {
      {{"--summary", "a.log"}, ""},
      {{"a.log", "--summary", "--json", "-j", "3"}, ""},
      {{"--into", "x.gpkg", "a", "b", "--jobs=2"}, ""},
      {{"--gpkg", "-j8", "--", "-odd.log"}, ""},
      {{"a.log"}, "choose one of --summary, --gpkg and --into"},
      {{"--summary", "--gpkg", "a"}, "choose one of --summary, --gpkg and --into"},
      {{"--gpkg", "--json", "a"}, "--json goes with --summary"},
      {{"--summary"}, "no log named"},
      {{"--summary", "a", "-j", "0"}, "bad number of jobs '0' (1 to 1024)"},
      {{"--summary", "a", "-jx"}, "bad number of jobs 'x' (1 to 1024)"},
      {{"--summary", "a", "-j", "-3"}, "bad number of jobs '-3' (1 to 1024)"},
      {{"--summary", "a", "-j"}, "option '-j' needs a value"},
      {{"--into", "a"}, "no log named"},
      {{"--into=", "a"}, "--into needs a file name"},
      {{"--summary=yes", "a"}, "option '--summary' takes no value"},
      {{"--summary", "a", "--frobnicate"}, "unknown option '--frobnicate'"},
  };
  for (const Case& c : cases) {
    std::string legend;
    for (const std::string& a : c.args) legend += a + " ";
    SCOPED_TRACE(legend);
    const CommandLine line = parse_command_line(c.args);
    EXPECT_EQ(line.error.value_or(""), c.error);
  }
  // Options are still read after a log name, until `--` turns the rest into log names, here `--b`.
  const CommandLine line = parse_command_line(
      std::vector<std::string>{"--into", "x.gpkg", "a", "-j", "5", "--", "--b"});
  EXPECT_EQ(line.mode, Mode::into);
  EXPECT_EQ(line.archive, "x.gpkg");
  EXPECT_EQ(line.jobs, 5u);
  EXPECT_EQ(line.logs, (std::vector<std::string>{"a", "--b"}));
  // Accepted with neither a mode nor a log.
  EXPECT_TRUE(parse_command_line(std::vector<std::string>{"--version"}).version);
}

TEST(RunInOrder, TakesResultsInOrderWithAtMostAheadStarted) {
  struct Case {
    unsigned jobs;
    std::size_t ahead;
  };
  for (const auto& [jobs, ahead] :
       {Case{1, 1}, Case{3, 3}, Case{16, 16}, Case{3, 10}, Case{4, 1}}) {
    SCOPED_TRACE(std::to_string(jobs) + " jobs, " + std::to_string(ahead) + " ahead");
    std::atomic<std::size_t> started{0};
    std::atomic<std::size_t> taken{0};
    std::atomic<std::size_t> most_ahead{0};
    std::vector<std::size_t> order;
    run_in_order<std::size_t>(
        50, jobs, ahead,
        [&](std::size_t i) {
          // Counts this item as started before reading `taken`, so the difference includes the
          // item itself. This `ahead` hides the case's limit of the same name.
          const std::size_t ahead = ++started - taken;
          // Raises the maximum without a lock: a failed exchange reloads `m`, and the loop ends
          // once this value is stored or another thread has stored one at least as large.
          for (std::size_t m = most_ahead;
               ahead > m && !most_ahead.compare_exchange_weak(m, ahead);) {
          }
          return i * 10;
        },
        [&](std::size_t i, std::size_t& result) {
          EXPECT_EQ(result, i * 10);
          // `order` has no lock, so this relies on the take calls never overlapping.
          order.push_back(i);
          ++taken;
          return true;
        });
    ASSERT_EQ(order.size(), 50u);
    for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], i);
    // The limit is the larger of the two numbers: 10 for 3 jobs with 10 ahead, but 4 for 4 jobs
    // with 1 ahead.
    EXPECT_LE(most_ahead.load(), std::max<std::size_t>(ahead, jobs));
  }
  std::vector<std::size_t> order;
  run_in_order<int>(
      20, 4, 20, [](std::size_t) { return 0; },
      [&](std::size_t i, int&) {
        order.push_back(i);
        // Item 5 is recorded before the refusal is returned, so it is the last in `order`.
        return i < 5;
      });
  EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5})) << "stops when take says so";
}

TEST(JsonText, EscapesWhatJsonForbidsAndKeepsUtf8) {
  EXPECT_EQ(json_escape("raw1.log"), "raw1.log");
  EXPECT_EQ(json_escape("a\"b\\c"), "a\\\"b\\\\c");
  EXPECT_EQ(json_escape(std::string("t\tn\n\x01", 5)), "t\\u0009n\\u000a\\u0001");
  EXPECT_EQ(json_escape("M\xC3\xBCnchen"), "M\xC3\xBCnchen");
  // Each byte that is not valid UTF-8 becomes its own U+FFFD (EF BF BD): FF can never occur, and
  // C3 lacks its second byte. The three bytes of the surrogate below likewise give three.
  EXPECT_EQ(json_escape("bad\xFF\xC3"), "bad\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(json_escape("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD") << "a surrogate";
}

}  // namespace
}  // namespace qx::rawarch
