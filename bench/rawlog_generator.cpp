/*
 * Writes a synthetic receiver log that depends only on the requested size and the seed. Each epoch
 * appends an 81, an 82 and an 83 to a memory buffer, in that order because the converter writes
 * its line at the 83; status frames, almanac pages, noise and damaged frames follow at set epochs.
 * One random sequence feeds all the fields, so adding or moving a draw changes everything after
 * it. The buffer goes to the file whenever it reaches 1 MiB, and the bytes written plus those
 * still waiting decide when to stop.
 */
#include "rawlog_generator.h"

#include <array>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

#include "frame.h"

namespace qx::bench {

namespace {

class Random {
 public:
  // xorshift never leaves state 0; the added 1 makes seed 0 start from 1.
  explicit Random(std::uint32_t seed) : state_(seed * 2654435761u + 1) {}
  std::uint32_t next() {  // xorshift32
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  // Both ends are included: in(-300, 300) takes the remainder by 601, 0 to 600, and adds it to
  // -300. `high` must not be below `low`.
  int in(int low, int high) {
    return low + static_cast<int>(next() % static_cast<std::uint32_t>(high - low + 1));
  }

 private:
  std::uint32_t state_;
};

// Builds frames in place at the end of the caller's buffer, one at a time: begin(), then the
// fields, then end(). Nothing else may be appended in between, and the buffer must outlive the
// writer.
class FrameWriter {
 public:
  explicit FrameWriter(std::vector<std::uint8_t>& out) : out_(out) {}
  // Starts a frame of total length `total`; fields are then put at frame offsets.
  void begin(std::uint8_t type, std::size_t total) {
    // The start is kept as an offset, not a pointer, because resize may move the storage. New
    // bytes are zero, so fields left unset read as 0.
    start_ = out_.size();
    out_.resize(start_ + total, 0);
    at(0) = '$';
    at(1) = '$';
    be16(2, static_cast<std::uint32_t>(total - 4));
    at(4) = type;
    total_ = total;
  }
  std::uint8_t& at(std::size_t offset) { return out_[start_ + offset]; }
  // Stores only the low 16 bits of `v`. be32 relies on this for its second half: 0x12345678 gives
  // 12 34, then 56 78.
  void be16(std::size_t offset, std::uint32_t v) {
    at(offset) = static_cast<std::uint8_t>(v >> 8);
    at(offset + 1) = static_cast<std::uint8_t>(v);
  }
  void be32(std::size_t offset, std::uint32_t v) {
    be16(offset, v >> 16);
    be16(offset + 2, v);
  }
  // Call once the fields are in place: a later change would no longer agree with the checksum.
  void end() {
    at(total_ - 1) = kLineFeed;
    append_checksum(std::span<std::uint8_t>(out_.data() + start_, total_), total_ - 2);
  }

 private:
  std::vector<std::uint8_t>& out_;
  std::size_t start_ = 0;
  std::size_t total_ = 0;
};

constexpr std::array<std::uint8_t, 4> kPositionFormats = {0x00, 0x20, 0x40, 0x60};

}  // namespace

// Gives at least `min_bytes`, going over by less than one epoch's data since the size is tested
// between epochs. Throws std::runtime_error if the file cannot be created or written; the
// unique_ptr then closes it.
GeneratedLog generate_raw_log(const std::string& path, std::uint64_t min_bytes,
                              std::uint32_t seed) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"),
                                                       &std::fclose);
  if (!file) throw std::runtime_error("cannot create " + path);
  Random random(seed);
  std::vector<std::uint8_t> buffer;
  // An epoch starts with less than 1 MiB waiting and adds well under 4096 bytes, almanac included,
  // so the buffer does not have to grow.
  buffer.reserve((1u << 20) + 4096);
  FrameWriter frame(buffer);
  GeneratedLog log;
  std::uint32_t tow = 345600000;
  std::int32_t latitude = 523456789, longitude = 134567890;
  for (std::uint64_t epoch = 0; log.bytes + buffer.size() < min_bytes; ++epoch) {
    // A new setup every few thousand epochs: position format, velocity format and units.
    const std::uint8_t format =
        static_cast<std::uint8_t>(kPositionFormats[(epoch / 5000) % 4] |
                                  ((epoch / 20000) % 2 == 1 ? 0x10 : 0) | (epoch / 7000) % 5);
    if (epoch % 61 != 0) tow += 1000;  // now and then the same fix is sent twice
    // The position wanders in every epoch, even in formats that do not write it, so later formats
    // pick up the walk where it has got to.
    latitude += random.in(-300, 300);
    longitude += random.in(-500, 500);

    frame.begin(0x81, kMsg81Total);
    frame.at(5) = format;
    frame.at(6) = static_cast<std::uint8_t>(random.in(0, 40) == 0 ? 0x04 : 0x00);
    frame.be32(7, tow);
    switch (format & 0x60) {
      case 0x40:
        frame.be32(11, static_cast<std::uint32_t>(3783000 + random.in(-2000, 2000)));
        frame.be32(15, static_cast<std::uint32_t>(899000 + random.in(-2000, 2000)));
        frame.be32(19, static_cast<std::uint32_t>(5030000 + random.in(-2000, 2000)));
        break;
      case 0x60:
        frame.be32(11, static_cast<std::uint32_t>(5800000 + random.in(-5000, 5000)));
        frame.be32(15, static_cast<std::uint32_t>(392000 + random.in(-5000, 5000)));
        // The third value takes only two bytes in this format, and a negative one is stored in
        // two's complement: -50 becomes FF CE. The next two bytes fill the rest of the four-byte
        // place.
        frame.be16(19, static_cast<std::uint16_t>(random.in(-50, 400)));
        frame.at(21) = 33;
        frame.at(22) = 0;
        break;
      default:
        frame.be32(11, static_cast<std::uint32_t>(latitude));
        frame.be32(15, static_cast<std::uint32_t>(longitude));
        frame.be32(19, static_cast<std::uint32_t>(random.in(-20, 1500)));
    }
    if ((format & 0x10) != 0) {
      for (std::size_t offset : {23, 25, 27})
        frame.be16(offset, static_cast<std::uint16_t>(random.in(-3000, 3000)));
    } else {
      frame.be16(23, static_cast<std::uint16_t>(random.in(0, 1500)));
      // Reaches beyond 32767, so a reader that takes the field as signed gets it wrong.
      frame.be16(25, static_cast<std::uint16_t>(random.in(0, 35999)));
    }
    // About one value in 200 is 9950, or 99.5, which rounds to 100 and so exercises the capped
    // output. The 1200 below does the same for the limit of 999.
    for (std::size_t offset : {29, 31, 33}) {
      frame.be16(offset,
                 static_cast<std::uint16_t>(random.in(0, 200) == 0 ? 9950 : random.in(80, 600)));
    }
    frame.be16(35, static_cast<std::uint16_t>(random.in(0, 100) == 0 ? 1200 : random.in(3, 150)));
    const int sats = random.in(3, 10);
    frame.at(37) = static_cast<std::uint8_t>(sats);
    for (int i = 0; i < sats; ++i)
      frame.at(38 + static_cast<std::size_t>(i)) = static_cast<std::uint8_t>(random.in(1, 32));
    frame.end();

    frame.begin(0x82, kMsg82Total);
    // tow is in milliseconds. The start, 345600000, is exactly four days, so the clock begins at
    // 00:00:00 and wraps each day.
    const std::uint32_t seconds = (tow / 1000) % 86400;
    frame.at(5) = 1;
    frame.be16(6, 1993);
    frame.at(8) = 6;
    frame.at(9) = 15;
    frame.at(10) = static_cast<std::uint8_t>(seconds / 3600);
    frame.at(11) = static_cast<std::uint8_t>(seconds / 60 % 60);
    frame.at(12) = static_cast<std::uint8_t>(seconds % 60);
    frame.end();

    frame.begin(0x83, kMsg83Total);
    frame.be32(6, 0xFFFFFFFEu);
    frame.at(10) = 11;
    frame.at(11) = static_cast<std::uint8_t>(sats);
    for (std::size_t k = 0; k < 10; ++k) {
      // One channel more than the satellites in the fix is busy, so with 3 satellites channels 0
      // to 3 are filled; with 10, all ten are.
      const bool busy = static_cast<int>(k) < sats + 1;
      frame.at(12 + 6 * k) = static_cast<std::uint8_t>(busy ? random.in(1, 0x0F) : 0);
      frame.at(13 + 6 * k) = static_cast<std::uint8_t>(busy ? random.in(1, 32) : 0);
      frame.at(14 + 6 * k) = static_cast<std::uint8_t>(busy ? random.in(30, 250) : 0);
      frame.at(15 + 6 * k) = static_cast<std::uint8_t>(random.in(0, 90));
      frame.at(16 + 6 * k) = static_cast<std::uint8_t>(random.in(0, 255));
      frame.at(17 + 6 * k) = static_cast<std::uint8_t>(random.in(0, 15));
    }
    frame.end();
    ++log.epochs;

    if (epoch % 5 == 0) {  // receiver status
      frame.begin(0x84, kMsg84Total);
      frame.at(6) = 2;
      frame.at(7) = 13;
      frame.at(10) = 4;
      frame.end();
    }
    if (epoch % 3600 == 1) {  // an almanac page
      frame.begin(0x86, kMsg86Total);
      for (std::size_t i = 5; i < kMsg86Total - 2; ++i)
        frame.at(i) = static_cast<std::uint8_t>(random.next());
      frame.end();
    }
    if (epoch % 97 == 3) {  // line noise, with a stray sync
      // About a quarter of the noise bytes are '$', so a false frame start can occur right before
      // a real frame.
      for (int i = random.in(1, 12); i > 0; --i)
        buffer.push_back(static_cast<std::uint8_t>(random.in(0, 3) == 0 ? '$' : random.next()));
    }
    if (epoch % 131 == 7) {  // a status frame hit by noise: a wrong checksum
      frame.begin(0x84, kMsg84Total);
      frame.end();
      // Done after end(), which would otherwise compute a checksum that fits the changed byte. The
      // frame is the last thing in the buffer, so counting back 5 lands inside it, ahead of the
      // checksum.
      buffer[buffer.size() - 5] ^= 0x21;
    }
    if (buffer.size() >= (1u << 20)) {
      if (std::fwrite(buffer.data(), 1, buffer.size(), file.get()) != buffer.size()) {
        throw std::runtime_error("cannot write " + path);
      }
      // Counted before the clear, so bytes move from the waiting sum to the written one and the
      // loop condition sees the same total.
      log.bytes += buffer.size();
      buffer.clear();
    }
  }
  // release() gives up ownership so that the file is closed just once, here, where a failure of
  // the final flush can still be reported.
  if (std::fwrite(buffer.data(), 1, buffer.size(), file.get()) != buffer.size() ||
      std::fclose(file.release()) != 0) {
    throw std::runtime_error("cannot write " + path);
  }
  log.bytes += buffer.size();
  return log;
}

}  // namespace qx::bench
