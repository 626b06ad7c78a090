// Arbitrary frames of types 81-85 through the epoch assembly, and each epoch's NMEA sentences and
// GPX point: the text stays within its room, every sentence is "$GP...*hh" CR LF with the right
// checksum, and the GPX text has no markup but its own. The input is a recipe: a selector byte,
// then a frame of one of the five types (body from the input, checksum made right) or raw bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "epoch_pairing.h"
#include "frame.h"
#include "frame_recipe.h"
#include "gpx.h"
#include "log_frame_scanner.h"
#include "receiver_epoch.h"
#include "sentences.h"

namespace {

constexpr std::size_t kTotals[] = {qx::kMsg81Total, qx::kMsg82Total, qx::kMsg83Total,
                                   qx::kMsg84Total, qx::kMsg85Total};

void check_sentences(const char* begin, const char* end) {
  if (static_cast<std::size_t>(end - begin) > qx::nmea::kMaxEpochSentences) std::abort();
  const char* p = begin;
  while (p < end) {
    if (*p != '$' || end - p < 6) std::abort();
    unsigned sum = 0;
    const char* q = p + 1;
    for (; q < end && *q != '*'; ++q) {
      if (*q == '$' || *q == '\r' || *q == '\n') std::abort();
      sum ^= static_cast<unsigned char>(*q);
    }
    if (end - q < 5 || q[3] != '\r' || q[4] != '\n') std::abort();
    static constexpr char kHex[] = "0123456789ABCDEF";
    if (q[1] != kHex[sum >> 4] || q[2] != kHex[sum & 0xF]) std::abort();
    p = q + 5;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> log = qx::fuzz::log_from_recipe(data, size, kTotals);
  qx::Epoch epoch;
  qx::PairingCheck pairing;
  qx::nmea::GpxTrack track;
  qx::LogFrameWalker walker;
  walker.supply(log);
  std::vector<char> nmea(2 * qx::nmea::kMaxEpochSentences);
  std::vector<char> gpx(2 * qx::nmea::GpxTrack::kMaxPointText);
  while (auto frame = walker.next()) {
    if (!qx::add_to_epoch(epoch, *frame)) continue;
    const qx::EpochFacts facts = qx::checked_facts(pairing, epoch);
    check_sentences(nmea.data(), qx::nmea::write_sentences(epoch, facts, nmea.data()));
    const char* end = track.add(epoch, facts, gpx.data());
    if (static_cast<std::size_t>(end - gpx.data()) > qx::nmea::GpxTrack::kMaxPointText)
      std::abort();
    for (const char* p = gpx.data(); p < end; ++p) {
      if (*p == '&' || (*p & 0x80) != 0) std::abort();  // numbers and fixed words only
    }
  }
  const std::string name = qx::nmea::xml_escape(
      std::string_view(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 64)));
  if (name.find_first_of("<>\"'") != std::string::npos) std::abort();
  return 0;
}
