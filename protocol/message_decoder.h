// Decoding of the receiver's output messages into ReceiverState.
//
// One decoder per message type, run from a table of {type, layout length, decoder}. A frame
// shorter than its type's layout (the full frame length of the type: 81 50, 82 16, 83 74,
// 84 24, 85 24, 86 1032; the receiver's type 0x01 needs its byte 5, so 8) is ignored entirely:
// no field, no flag, no almanac store, no reply. Longer frames are read at the fixed offsets.
// Frames of other types, type 85 with a sub-type other than 0 or 1 and type 0x01 with byte 5
// other than 0 or 1 are ignored too.
//
// What the decoder reaches beyond ReceiverState goes through the small interfaces below, which
// the program supplies (SerialReplyPort in port_io.h writes the reply to a serial port), so the
// decoder depends on no port and no platform code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "receiver_state.h"

namespace qx {

// Keeps the received almanac: gets every type 86 frame whole (all its bytes, '$' to line feed).
class AlmanacStore {
 public:
  virtual ~AlmanacStore() = default;
  virtual void store_almanac(std::span<const std::uint8_t> frame) = 0;
};

enum class TrafficDirection : std::uint8_t { received, sent };

// The message traffic indicator: told of frames the decoder sends (the reply to type 0x01).
class TrafficIndicator {
 public:
  virtual ~TrafficIndicator() = default;
  virtual void traffic_indicator_show(std::span<const std::uint8_t> frame,
                                      TrafficDirection direction) = 0;
};

// Where the reply to a type 0x01 frame is written. The write's outcome is not examined.
class ReplyPort {
 public:
  virtual ~ReplyPort() = default;
  virtual void write_reply(std::span<const std::uint8_t> frame) = 0;
};

// The decoder's links; a null link drops what would have gone through it.
struct DecoderLinks {
  AlmanacStore* almanac = nullptr;
  TrafficIndicator* traffic = nullptr;
  ReplyPort* reply = nullptr;
};

// The full frame length each type's layout needs (0 for a type that is not decoded).
std::size_t message_layout_length(std::uint8_t type);

// Decodes one valid frame (checksum and line feed already checked by the frame reader):
// `frame` is the whole frame from the first '$', its size the frame's total length T.
//   81..84: fields into ReceiverState, then the type's updated flag set to 1 (83 also rebuilds
//           almanac_flag_text).
//   85:     sub-type 0 or 1: setup_record[s] decoded, setup_updated[s] set, redraw_trigger
//           chosen from the record in use (see choose_redraw_trigger).
//   86:     the whole frame to the almanac store; no flag.
//   0x01:   byte 5 = 0 or 1: the message request for type 85 with that sub-type
//           (24 24 00 06 02 00 85 s checksum 0A) written to the reply port, then shown on the
//           traffic indicator as sent.
// Always returns 1.
std::uint16_t decode_message(std::span<const std::uint8_t> frame, ReceiverState& state,
                             const DecoderLinks& links = {});

// The redraw trigger for a setup record: the most frequent output message, a rate of 0 (not
// output) counting as 255, ties going to the higher type number.
MessageFlag choose_redraw_trigger(const SetupRecord& record);

}  // namespace qx
