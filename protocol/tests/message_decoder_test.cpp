/*
 * Checks how decode_message turns one frame into fields of ReceiverState and into calls on the
 * objects it is linked to. The tests build a frame, write chosen bytes at their offsets from the
 * start of the frame, decode it, and read back the state, the recorded almanac and traffic frames,
 * or the bytes sent to the fake port. Multi-byte numbers are big-endian. State lives as long as
 * the test, so several tests decode frames in sequence and rely on what earlier ones left behind,
 * above all for the choice of the redraw trigger.
 */
#include "message_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_serial_port.h"
#include "port_io.h"
#include "test_frames.h"

namespace qx {
namespace {

using test::Bytes;
using test::make_frame;
using test::set_bytes;

// Copies each frame, because the span it is given only views bytes that belong to the caller.
class RecordingAlmanac : public AlmanacStore {
 public:
  void store_almanac(std::span<const std::uint8_t> frame) override {
    stored.emplace_back(frame.begin(), frame.end());
  }
  std::vector<Bytes> stored;
};

// The two vectors grow together: entry i of directions belongs to entry i of shown.
class RecordingTraffic : public TrafficIndicator {
 public:
  void traffic_indicator_show(std::span<const std::uint8_t> frame,
                              TrafficDirection direction) override {
    shown.emplace_back(frame.begin(), frame.end());
    directions.push_back(direction);
  }
  std::vector<Bytes> shown;
  std::vector<TrafficDirection> directions;
};

class Decoder : public ::testing::Test {
 protected:
  // The result is 1 for ignored frames as well, even an empty one, so it does not tell whether
  // anything was decoded. Tests have to look at the state or the recorders for that.
  void decode(const Bytes& frame) { EXPECT_EQ(decode_message(frame, state, links), 1); }

  ReceiverState state;
  FakeSerialPort port;
  // Members are built in the order they are declared, so port must stay above reply, and the three
  // linked objects stand above links, which holds their addresses.
  SerialReplyPort reply{port};
  RecordingAlmanac almanac;
  RecordingTraffic traffic;
  DecoderLinks links{&almanac, &traffic, &reply};
};

TEST_F(Decoder, StartsZeroedWithType83AsTheTrigger) {
  EXPECT_EQ(state.redraw_trigger, MessageFlag::msg83);
  EXPECT_TRUE(state.tracking_status.almanac_flag_text.empty());
  EXPECT_EQ(state.position_fix.position_a, 0);
  EXPECT_FALSE(state.take_redraw());
}

TEST_F(Decoder, Message81) {
  Bytes f = make_frame(0x81, 50);
  // 0x74 is 0111 0100 in binary, so bits 5 and 6 give 3 in the check below. The five low bits of
  // 0x1F are the five flags of byte 6.
  set_bytes(f, 5, {0x74, 0x1F});                    // UTM, north/east/down, ft/s; all flags
  set_bytes(f, 7, {0x1D, 0xCD, 0x65, 0x00});        // 500000000 ms
  set_bytes(f, 11, {0xFE, 0x5B, 0x15, 0x38});       // -27585224
  set_bytes(f, 15, {0x00, 0x00, 0x01, 0x00});
  // Bytes 19 to 22 are decoded twice: as altitude 0x0064, zone 0x21 and south flag 1, and as the
  // one 32-bit number 0x00642101 = 6562049 in position_c.
  set_bytes(f, 19, {0x00, 0x64, 0x21, 0x01});       // 100 m, zone 33, south
  set_bytes(f, 23, {0xFF, 0xF6, 0x00, 0x0A, 0x80, 0x00});
  // The three dilution values are unsigned hundredths: 0x00FA = 250 gives 2.5, and 0xFFFF gives
  // 655.35 rather than a negative number.
  set_bytes(f, 29, {0x00, 0xFA, 0x00, 0x64, 0xFF, 0xFF, 0x01, 0x02});
  // Byte 37 is the count and the ten PRN slots follow in bytes 38 to 47. The count does not limit
  // what is copied: it is 3 here, yet slot 9 still reads 31.
  set_bytes(f, 37, {3, 5, 12, 30, 0, 0, 0, 0, 0, 0, 31});
  decode(f);

  const PositionFix& p = state.position_fix;
  EXPECT_EQ(p.output_format, 0x74);
  EXPECT_EQ(p.output_format >> 5 & 3, 3);
  EXPECT_EQ(p.fix_older_5s + p.fix_older_20s + p.dr_fix + p.rtcm_fix + p.fix_2d, 5);
  EXPECT_DOUBLE_EQ(p.fix_tow, 500000.0);
  EXPECT_EQ(p.position_a, -27585224);
  EXPECT_DOUBLE_EQ(p.position_a * 1e-7, -2.7585224);
  EXPECT_EQ(p.position_b, 256);
  EXPECT_EQ(p.position_c, 6562049);
  EXPECT_EQ(p.utm_altitude, 100);
  EXPECT_EQ(p.utm_zone, 33);
  EXPECT_EQ(p.utm_south, 1);
  // velocity_a has to go through velocity_signed to read 0xFFF6 as -10, while the other two
  // components compare as signed numbers directly.
  EXPECT_EQ(velocity_signed(p.velocity_a), -10);
  EXPECT_EQ(p.velocity_b, 10);
  EXPECT_EQ(p.velocity_c, -32768);
  EXPECT_FLOAT_EQ(p.pdop, 2.5f);
  EXPECT_FLOAT_EQ(p.hdop, 1.0f);
  EXPECT_FLOAT_EQ(p.vdop, 655.35f);
  EXPECT_EQ(p.error_estimate, 0x0102);
  EXPECT_EQ(p.fix_sat_count, 3);
  EXPECT_EQ(p.fix_sat_prn[0], 5);
  EXPECT_EQ(p.fix_sat_prn[2], 30);
  EXPECT_EQ(p.fix_sat_prn[9], 31);
  EXPECT_EQ(state.msg81_updated, 1);
  EXPECT_EQ(state.msg82_updated + state.msg83_updated + state.msg84_updated, 0);
}

TEST_F(Decoder, Message82) {
  Bytes f = make_frame(0x82, 16);
  // 0x07C9 is 1993. The last value, byte 13, is 0x05, which sets bits 0 and 2 and leaves
  // correction_old in bit 1 at 0.
  set_bytes(f, 5, {2, 0x07, 0xC9, 7, 4, 12, 30, 15, 0x05});
  decode(f);
  const TimeDate& t = state.time_date;
  EXPECT_EQ(t.time_kind, 2);
  EXPECT_EQ(t.year, 1993);
  EXPECT_EQ(t.month, 7);
  EXPECT_EQ(t.day, 4);
  EXPECT_EQ(t.hour, 12);
  EXPECT_EQ(t.minute, 30);
  EXPECT_EQ(t.second, 15);
  EXPECT_EQ(t.time_from_receiver, 1);
  EXPECT_EQ(t.correction_old, 0);
  EXPECT_EQ(t.no_utc_correction, 1);
  EXPECT_EQ(state.msg82_updated, 1);
}

TEST_F(Decoder, Message83) {
  Bytes f = make_frame(0x83, 74);
  // Bytes 6 to 9 are a bit map that starts at the top: the high bit of byte 6 is PRN 1 and the low
  // bit of byte 9 is PRN 32. The last two values are the satellite counts.
  set_bytes(f, 6, {0x80, 0x00, 0x00, 0x01, 9, 7});
  set_bytes(f, 12, {5, 17, 40, 45, 255, 3});   // channel 0
  // Channels take six bytes each from byte 12, so channel 9 starts at 12 + 9 * 6 = 66 and ends at
  // 71, right before the checksum of the 74-byte frame.
  set_bytes(f, 66, {8, 32, 1, 2, 100, 9});     // channel 9, the last bytes of the layout
  decode(f);
  const TrackingStatus& t = state.tracking_status;
  for (int prn = 1; prn <= kPrnCount; ++prn) {
    SCOPED_TRACE("PRN " + std::to_string(prn));
    EXPECT_EQ(t.almanac_flag[static_cast<std::size_t>(prn - 1)], prn == 1 || prn == 32 ? 1 : 0);
  }
  // One character for each PRN, 'A' or a blank: 1 + 30 + 1 = 32.
  EXPECT_EQ(t.almanac_flag_text, "A" + std::string(30, ' ') + "A");
  EXPECT_EQ(t.sats_above_mask, 9);
  EXPECT_EQ(t.sats_tracked, 7);
  EXPECT_EQ(t.channel[0].channel_state, 5);
  EXPECT_EQ(t.channel[0].prn, 17);
  EXPECT_EQ(t.channel[0].signal, 40);
  EXPECT_EQ(t.channel[0].elevation, 45);
  // Azimuth travels as one byte in steps of 1.4: 255 * 1.4 = 357, and 100 * 1.4 = 140 for channel
  // 9.
  EXPECT_FLOAT_EQ(t.channel[0].azimuth, 357.0f);
  EXPECT_EQ(t.channel[0].accuracy, 3);
  EXPECT_EQ(t.channel[9].prn, 32);
  EXPECT_FLOAT_EQ(t.channel[9].azimuth, 140.0f);
  EXPECT_EQ(t.channel[9].accuracy, 9);
  EXPECT_EQ(state.msg83_updated, 1);

  set_bytes(f, 6, {0x40, 0x00, 0x00, 0x00});  // rebuilt, not merged
  decode(f);
  // t refers to the live state, so it shows the second decode. 0x40 is the second bit from the
  // top, PRN 2, and the marks of PRN 1 and 32 are gone.
  EXPECT_EQ(t.almanac_flag_text, " A" + std::string(30, ' '));
}

TEST_F(Decoder, Message84) {
  Bytes f = make_frame(0x84, 24);
  // Bytes 8 and 9 are 0x012C = 300. Byte 11 is 0x4A, with bits 1, 3 and 6 set, and bytes 12 and 13
  // are 0xFF38, which is -200 as a signed 16-bit number.
  set_bytes(f, 6, {2, 15, 0x01, 0x2C, 4, 0x4A, 0xFF, 0x38});
  decode(f);
  const ReceiverHealth& h = state.receiver_health;
  EXPECT_EQ(h.sw_version_major, 2);
  EXPECT_EQ(h.sw_version_minor, 15);
  EXPECT_EQ(h.almanac_age, 300);
  EXPECT_EQ(h.receiver_mode, 4);
  EXPECT_EQ(h.watchdog_fired, 0);
  EXPECT_EQ(h.no_first_fix, 1);
  EXPECT_EQ(h.rtcm_input, 0);
  EXPECT_EQ(h.nvram_setups, 1);
  EXPECT_EQ(h.oscillator_off, 0);
  EXPECT_EQ(h.ram_checksum_fail, 0);
  EXPECT_EQ(h.nvram_checksum_fail, 1);
  EXPECT_EQ(h.tcxo_offset, -200);
  EXPECT_EQ(state.msg84_updated, 1);
}

// Each flag byte, bit by bit: only the field named for the bit that is set reads 1, and the bits
// above the named ones decode to nothing.
TEST_F(Decoder, FlagBitsMapToTheirFields) {
  using Flags = std::vector<std::uint16_t>;
  struct Case {
    std::string legend;
    std::uint8_t type;
    std::size_t total, offset;
    Flags (*read)(const ReceiverState&);  // the byte's fields in bit order from bit 0
  };
  const Case cases[] = {
      {"81 byte 6", 0x81, 50, 6,
       [](const ReceiverState& s) {
         const PositionFix& p = s.position_fix;
         return Flags{p.fix_older_5s, p.fix_older_20s, p.dr_fix, p.rtcm_fix, p.fix_2d};
       }},
      {"82 byte 13", 0x82, 16, 13,
       [](const ReceiverState& s) {
         const TimeDate& t = s.time_date;
         return Flags{t.time_from_receiver, t.correction_old, t.no_utc_correction};
       }},
      {"84 byte 11", 0x84, 24, 11,
       [](const ReceiverState& s) {
         const ReceiverHealth& h = s.receiver_health;
         return Flags{h.watchdog_fired, h.no_first_fix,      h.rtcm_input,         h.nvram_setups,
                      h.oscillator_off, h.ram_checksum_fail, h.nvram_checksum_fail};
       }},
      {"85 byte 21", 0x85, 24, 21,
       [](const ReceiverState& s) {
         const SetupRecord& r = s.setup_record[0];
         return Flags{r.magnetic_heading, r.local_time, r.dead_reckoning, r.force_altitude};
       }},
  };
  for (const Case& c : cases) {
    // The number of named flags comes from the reader itself, so a new field in its list widens
    // the test without another edit.
    const std::size_t named = c.read(state).size();
    for (std::size_t n = 0; n <= named; ++n) {
      // n == named: every bit above the named ones at once.
      const auto byte = static_cast<std::uint8_t>(n < named ? 1U << n : 0xFFU << named);
      SCOPED_TRACE(c.legend + ", byte " + std::to_string(byte));
      Bytes f = make_frame(c.type, c.total);
      set_bytes(f, c.offset, {byte});
      decode(f);
      // Stays all zero for the last step, where for example five named flags give the byte 0xE0.
      // The state is kept between steps, so a decoder that merely added bits would fail here.
      Flags expected(named, 0);
      if (n < named) expected[n] = 1;
      EXPECT_EQ(c.read(state), expected);
    }
  }
}

// Byte 5 picks the setup record, 0 or 1, and the rates of types 81, 82, 83 and 84 follow in bytes
// 6 to 9.
Bytes setup_frame(std::uint8_t sub_type, std::initializer_list<std::uint8_t> rates) {
  Bytes f = make_frame(0x85, 24);
  set_bytes(f, 5, {sub_type});
  set_bytes(f, 6, rates);
  return f;
}

TEST_F(Decoder, Message85Fields) {
  Bytes f = setup_frame(0, {1, 2, 3, 4});
  // Fills bytes 10 to 21. 0x04B0 = 1200 hundredths is a cutoff of 12.0, and 0xEC is -20 as a
  // signed byte, in quarters, so the local offset is -5.0.
  set_bytes(f, 10, {0x04, 0xB0, 10, 20, 5, 0xEC, 3, 7, 1, 4, 2, 0xFF});
  decode(f);
  const SetupRecord& r = state.setup_record[0];
  EXPECT_EQ(r.rate_81, 1);
  EXPECT_EQ(r.rate_84, 4);
  EXPECT_FLOAT_EQ(r.pdop_cutoff, 12.0f);
  EXPECT_EQ(r.mask_angle, 10);
  EXPECT_EQ(r.min_signal, 20);
  EXPECT_EQ(r.velocity_averaging, 5);
  EXPECT_FLOAT_EQ(r.local_offset, -5.0f);
  EXPECT_EQ(r.position_format, 3);
  EXPECT_EQ(r.map_datum, 7);
  EXPECT_EQ(r.velocity_format, 1);
  EXPECT_EQ(r.velocity_units, 4);
  EXPECT_EQ(r.nav_mode, 2);
  // Bits 4..7 of byte 21 are not decoded.
  EXPECT_EQ(r.magnetic_heading + r.local_time + r.dead_reckoning + r.force_altitude, 4);
  EXPECT_EQ(state.setup_updated[0], 1);
  EXPECT_EQ(state.setup_updated[1], 0);
  EXPECT_EQ(state.msg81_updated + state.msg82_updated + state.msg83_updated +
                state.msg84_updated, 0);
}

// The smallest rate wins, and a rate of 0 means off and counts as 255. In the first row the rates
// become 1, 255, 1 and 5, so 81 and 83 tie and the higher type, 83, is chosen.
TEST(RedrawTrigger, MostFrequentMessageWinsTiesGoHigher) {
  struct Case {
    std::string legend;
    std::uint16_t r81, r82, r83, r84;
    MessageFlag expected;
  };
  const Case cases[] = {
      {"81 and 83 tie at 1; 82 off", 1, 0, 1, 5, MessageFlag::msg83},
      {"nothing output: all count 255", 0, 0, 0, 0, MessageFlag::msg84},
      {"84 alone fastest", 5, 5, 5, 1, MessageFlag::msg84},
      {"84 ties the fastest", 1, 1, 1, 1, MessageFlag::msg84},
      {"82 fastest", 3, 1, 2, 0, MessageFlag::msg82},
      {"81 fastest", 1, 2, 2, 2, MessageFlag::msg81},
      {"81 and 82 tie", 1, 1, 0, 0, MessageFlag::msg82},
      {"a rate of 255 ties an output that is off", 0, 0, 255, 0, MessageFlag::msg84},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    SetupRecord r;
    r.rate_81 = c.r81;
    r.rate_82 = c.r82;
    r.rate_83 = c.r83;
    r.rate_84 = c.r84;
    EXPECT_EQ(choose_redraw_trigger(r), c.expected);
  }
}

TEST_F(Decoder, Message85TriggerFollowsTheRecordInUse) {
  decode(setup_frame(1, {1, 0, 0, 0}));  // record 1 says 81, but record 0 is in use
  EXPECT_EQ(state.setup_updated[1], 1);
  // The frame went to record 1, but the choice was made again from record 0. Its four zero rates
  // all count as 255, and the tie goes to 84.
  EXPECT_EQ(state.redraw_trigger, MessageFlag::msg84) << "record 0 is still all zero";

  decode(setup_frame(0, {1, 0, 1, 5}));
  EXPECT_EQ(state.redraw_trigger, MessageFlag::msg83);

  Bytes health = make_frame(0x84, 24);
  // 0x08 is bit 3 of the flag byte.
  set_bytes(health, 11, {0x08});  // nvram_setups: record 1 in use from now on
  decode(health);
  EXPECT_EQ(state.redraw_trigger, MessageFlag::msg83) << "changes only on a type 85";
  decode(setup_frame(1, {1, 0, 0, 0}));
  EXPECT_EQ(state.redraw_trigger, MessageFlag::msg81);

  // The main loop's redraw: once per set flag, only the trigger's flag is cleared.
  decode(make_frame(0x81, 50));
  EXPECT_TRUE(state.take_redraw());
  EXPECT_FALSE(state.take_redraw());
  // Still set from the health frame above, since take_redraw left it alone.
  EXPECT_EQ(state.msg84_updated, 1);
}

TEST_F(Decoder, Message85WithAnotherSubTypeIsIgnored) {
  decode(setup_frame(2, {1, 1, 1, 1}));
  EXPECT_EQ(state.setup_updated[0] + state.setup_updated[1], 0);
  EXPECT_EQ(state.setup_record[0].rate_81, 0);
  // Still the starting value. Had the trigger been chosen again from the all-zero record 0, it
  // would now be msg84.
  EXPECT_EQ(state.redraw_trigger, MessageFlag::msg83);
}

TEST_F(Decoder, Message86GoesWholeToTheAlmanacStore) {
  Bytes f = make_frame(0x86, 1032);
  // Byte 1029 is the last one before the checksum, so a copy that stopped short of the end of the
  // body would show in the comparison.
  set_bytes(f, 1029, {0x5A});
  decode(f);
  ASSERT_EQ(almanac.stored.size(), 1u);
  EXPECT_EQ(almanac.stored[0], f);
  EXPECT_EQ(state.msg81_updated + state.msg82_updated + state.msg83_updated +
                state.msg84_updated, 0);
}

TEST_F(Decoder, Type01IsAnsweredWithASetupRequest) {
  struct Case {
    std::uint8_t byte5;
    Bytes expected;
  };
  // The reply repeats byte 5 of the question in its byte 7, which moves the checksum from 0x81 to
  // 0x80. Any value other than 0 or 1 gets no answer.
  const Case cases[] = {
      {0, {0x24, 0x24, 0x00, 0x06, 0x02, 0x00, 0x85, 0x00, 0x81, 0x0A}},
      {1, {0x24, 0x24, 0x00, 0x06, 0x02, 0x00, 0x85, 0x01, 0x80, 0x0A}},
      {2, {}},
      {0xFF, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("byte 5 = " + std::to_string(c.byte5));
    port.clear_sent();
    traffic.shown.clear();
    Bytes f = make_frame(0x01, 8);
    set_bytes(f, 5, {c.byte5});
    decode(f);
    EXPECT_EQ(port.sent(), c.expected);
    if (c.expected.empty()) {
      // What is shown is the reply itself, so with nothing sent the indicator gets no call either.
      EXPECT_TRUE(traffic.shown.empty());
    } else {
      ASSERT_EQ(traffic.shown.size(), 1u);
      EXPECT_EQ(traffic.shown[0], c.expected);
      EXPECT_EQ(traffic.directions[0], TrafficDirection::sent);
    }
  }
}

TEST_F(Decoder, FramesShorterThanTheirLayoutAreIgnoredEntirely) {
  struct Case {
    std::uint8_t type;
    std::size_t layout;
  };
  // Each layout is the shortest frame that its type is decoded from, counted with header, checksum
  // and line feed.
  const Case cases[] = {{0x81, 50}, {0x82, 16}, {0x83, 74}, {0x84, 24},
                        {0x85, 24}, {0x86, 1032}, {0x01, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type));
    EXPECT_EQ(message_layout_length(c.type), c.layout);
    Bytes f = make_frame(c.type, c.layout - 1);
    // Ones everywhere make a wrongly decoded field visible, as the state is otherwise zero. For
    // type 01 the frame has 7 bytes and the range runs from 5 to 5, so nothing is filled.
    std::fill(f.begin() + 5, f.end() - 2, std::uint8_t{0x01});  // sub-type 1, every flag set
    append_checksum(f, f.size() - 2);
    decode(f);
    EXPECT_EQ(state.msg81_updated + state.msg82_updated + state.msg83_updated +
                  state.msg84_updated + state.setup_updated[0] + state.setup_updated[1], 0);
    EXPECT_EQ(state.position_fix.output_format + state.time_date.time_kind +
                  state.receiver_health.sw_version_major + state.setup_record[1].rate_81, 0);
    EXPECT_TRUE(state.tracking_status.almanac_flag_text.empty());
    EXPECT_TRUE(almanac.stored.empty());
    EXPECT_TRUE(port.sent().empty());
    EXPECT_TRUE(traffic.shown.empty());
  }
}

TEST_F(Decoder, LongerFramesAndOtherTypes) {
  Bytes longer = make_frame(0x82, 40);  // the length field is not compared with the type's
  set_bytes(longer, 6, {0x07, 0xD0});
  decode(longer);
  EXPECT_EQ(state.time_date.year, 2000);

  // 1032 bytes is enough for the longest layout, so these frames are passed over for their type
  // and not for their length.
  for (std::uint8_t type : {0x00, 0x02, 0x80, 0x87, 0xFF}) {
    decode(make_frame(type, 1032));
  }
  // Five bytes reach just as far as the type at index 4, and the empty frame after it has no type
  // to read at all.
  const Bytes tiny{'$', '$', 0x00, 0x01, 0x0A};
  decode(tiny);
  decode(Bytes{});
  // msg82_updated is left out of the sum because the longer frame above has set it.
  EXPECT_EQ(state.msg81_updated + state.msg83_updated + state.msg84_updated, 0);
  EXPECT_TRUE(almanac.stored.empty());
  EXPECT_TRUE(port.sent().empty());
}

TEST_F(Decoder, NullLinksDropWhatWouldGoThroughThem) {
  Bytes ask = make_frame(0x01, 8);
  set_bytes(ask, 5, {1});
  const Bytes reply_frame{0x24, 0x24, 0x00, 0x06, 0x02, 0x00, 0x85, 0x01, 0x80, 0x0A};
  struct Row {
    const char* legend;
    DecoderLinks links;
    bool stored, replied, shown;
  };
  const Row rows[] = {
      {"all three", links, true, true, true},
      {"none", DecoderLinks{}, false, false, false},
      {"reply only: sent, not shown", DecoderLinks{nullptr, nullptr, &reply}, false, true, false},
      {"traffic only: nothing to show", DecoderLinks{nullptr, &traffic, nullptr}, false, false, false},
      {"almanac only", DecoderLinks{&almanac, nullptr, nullptr}, true, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.legend);
    port.clear_sent();
    almanac.stored.clear();
    traffic.shown.clear();
    // A missing link does not change the result: the frame is still handled and 1 comes back.
    EXPECT_EQ(decode_message(make_frame(0x86, 1032), state, row.links), 1);
    EXPECT_EQ(decode_message(ask, state, row.links), 1);
    EXPECT_EQ(almanac.stored.size(), row.stored ? 1u : 0u);
    EXPECT_EQ(port.sent(), row.replied ? reply_frame : Bytes{});
    EXPECT_EQ(traffic.shown, row.shown ? std::vector<Bytes>{reply_frame} : std::vector<Bytes>{});
  }
}

}  // namespace
}  // namespace qx
