/*
 * Asks the operator for the values of each receiver command, checks them while they are still
 * 64-bit integers or doubles, and only then narrows them to the field widths of a frame. Both ask
 * overloads loop until an answer fits, so a dialog goes on only with values in range. The finished
 * frame goes to send, which leaves by exception when the port takes too little. Of the answers,
 * just the UTC offset outlives its dialog.
 */
#include "dialogs.h"

#include "answers.h"
#include "messages.h"
#include "port_io.h"

namespace qx::cdu {
namespace {

constexpr const char* kInvalidSelection = "INVALID SELECTION SPECIFIED";
constexpr const char* kAltitudeMetres = "Enter altitude (meters): ";
constexpr const char* kAltitudeFeet = "Enter altitude (feet): ";
constexpr const char* kInvalidAltitude = "INVALID ALTITUDE ENTERED";
constexpr const char* kInvalidValue = "INVALID VALUE ENTERED";

// Whole metres (or feet) of a 16-bit altitude, as the UTM position and the altitude command ask.
constexpr double kS16Lo = -32768, kS16Hi = 32767;

}  // namespace

// The number is cut toward zero before the range test, so 2.9 counts as 2. An empty entry reads as
// 0: Enter alone picks choice 0 where lo is 0 and is refused where the range starts at 1.
std::int64_t Dialogs::ask(const IntegerQuestion& question) {
  for (;;) {
    screen_.show_prompt(question.prompt);
    if (const auto answer = integer_answer(input_.read_number(), question.lo, question.hi)) {
      screen_.show_error(kClearError);
      return *answer;
    }
    screen_.show_error(question.message);
  }
}

// The limits apply to the value as typed, before a caller rounds it: with hi 32767, 32767.4 is
// refused although it would round to 32767.
double Dialogs::ask(const RealQuestion& question) {
  for (;;) {
    screen_.show_prompt(question.prompt);
    const double answer = input_.read_number();
    if (real_answer_in(answer, question.lo, question.hi)) {
      screen_.show_error(kClearError);
      return answer;
    }
    screen_.show_error(question.message);
  }
}

void Dialogs::send(CommandFrame frame) {
  if (send_command(port_, frame) < frame.size) throw SendFailed();
}

void Dialogs::message_request() {
  const auto choice = ask(IntegerQuestion{"Enter message type(1=81;2=82;3=83;4=84;5=85;6=86): ", 1,
                                          6, kInvalidSelection});
  const int type = 0x80 + static_cast<int>(choice);
  // Has its own loop because a plain range cannot express the rule: for 0x81, 20 (0x14) passes
  // with low bits 4, while 21 (0x15) fails with 5.
  for (;;) {
    screen_.show_prompt("Enter the sub-type (in decimal number): ");
    // One byte at most; the sub-type rule then decides (it depends on the type).
    const auto sub = integer_answer(input_.read_number(), 0, 255);
    if (sub && sub_type_valid(type, *sub)) {
      screen_.show_error(kClearError);
      // The qx:: is needed: inside this class the bare name finds the member function, which hides
      // the frame builder.
      send(qx::message_request(static_cast<std::uint8_t>(type), static_cast<std::uint8_t>(*sub)));
      return;
    }
    screen_.show_error(kInvalidEntry);
  }
}

void Dialogs::position() {
  const auto format = ask(IntegerQuestion{
      "Enter pos in (0=L/L,Alt(m);1=L/L,Alt(f);2=ECEF;3=UTM,Alt): ", 0, 3, kInvalidSelection});
  if (format == 0 || format == 1) {
    const double lat =
        ask(RealQuestion{"Enter latitude (deg.fractions): ", -90, 90, "INVALID LATITUDE ENTERED"});
    const double lon = ask(
        RealQuestion{"Enter longitude (deg.fractions): ", -180, 180, "INVALID LONGITUDE ENTERED"});
    const double alt = ask(RealQuestion{format == 0 ? kAltitudeMetres : kAltitudeFeet, -100000,
                                        21474836, kInvalidAltitude});
    // The altitude is not converted; format, 0 or 1, goes into the frame with it and carries the
    // unit.
    send(position_init_geodetic(static_cast<std::uint8_t>(format), degrees_to_wire_rounded(lat),
                                degrees_to_wire_rounded(lon), round_half_away_s32(alt)));
  } else if (format == 2) {
    // The limits of a signed 32-bit integer, both exact as doubles, so rounding an accepted value
    // cannot leave the range.
    constexpr double lo = -2147483648.0, hi = 2147483647.0;
    const double x = ask(RealQuestion{"Enter ECEF X coordinate (meters): ", lo, hi, kInvalidValue});
    const double y = ask(RealQuestion{"Enter ECEF Y coordinate (meters): ", lo, hi, kInvalidValue});
    const double z = ask(RealQuestion{"Enter ECEF Z coordinate (meters): ", lo, hi, kInvalidValue});
    send(
        position_init_ecef(round_half_away_s32(x), round_half_away_s32(y), round_half_away_s32(z)));
  } else {
    position_utm();
  }
}

void Dialogs::position_utm() {
  // Asked in this order although the frame carries the northing first.
  const auto zone =
      ask(IntegerQuestion{"Enter zone number: ", 0, 60, "INVALID ZONE NUMBER ENTERED"});
  const auto south = ask(
      IntegerQuestion{"Enter 0 for northern, 1 for southern hemisphere: ", 0, 1, kInvalidEntry});
  const auto easting =
      ask(IntegerQuestion{"Enter easting in meters: ", 0, 999999, "INVALID EASTING ENTERED"});
  const auto northing =
      ask(IntegerQuestion{"Enter northing in meters: ", 0, 9999999, "INVALID NORTHING ENTERED"});
  const double alt = ask(RealQuestion{kAltitudeMetres, kS16Lo, kS16Hi, kInvalidAltitude});
  // Easting and northing were truncated by ask, but the altitude is rounded: 500000.9 gives
  // 500000, 12.5 gives 13.
  send(position_init_utm(static_cast<std::uint32_t>(northing), static_cast<std::uint32_t>(easting),
                         static_cast<std::int16_t>(round_half_away_s32(alt)),
                         static_cast<std::uint8_t>(zone), south == 1 ? 0xFF : 0x00));
}

void Dialogs::time() {
  UtcTime t;
  for (;;) {
    screen_.show_prompt("Enter hour or <CR> to use current time: ");
    // Read as text, since read_number would return 0 for both an empty entry and hour 0.
    const std::string word = input_.read_word(20);
    if (word.empty()) {
      t = current_utc();
      break;
    }
    const auto hour = leading_decimal(word);
    // No lower bound is tested: read_word stores only letters and digits, so no minus sign gets
    // here.
    if (hour && *hour <= 23) {
      screen_.show_error(kClearError);
      t = typed_time(static_cast<int>(*hour));
      break;
    }
    screen_.show_error("HOUR MUST BE FROM 0 TO 23");
  }
  send(time_init(static_cast<std::uint16_t>(t.year), static_cast<std::uint8_t>(t.month),
                 static_cast<std::uint8_t>(t.day), static_cast<std::uint8_t>(t.hour),
                 static_cast<std::uint8_t>(t.minute), static_cast<std::uint8_t>(t.second)));
}

UtcTime Dialogs::current_utc() {
  // The initial -100 triggers the question and an accepted answer never does, so it is answered
  // once per run. With offset 12, a clock of 12:30 on 4 July gives 00:30 on 5 July.
  if (utc_offset_ < -24 || utc_offset_ > 24) {
    utc_offset_ = static_cast<std::int16_t>(ask(IntegerQuestion{
        "Enter hours of UTC offset (UTC - local): ", -24, 24, "INVALID TIME OFFSET"}));
  } else {
    // No ask runs on this path to clear the line, so a message about an earlier bad hour would
    // stay.
    screen_.show_error(kClearError);
  }
  // The clock is read once the offset is known, just before the command is built: read before
  // the question, the time sent would be as old as the answer took.
  return utc_from_local(clock_.now(), utc_offset_);
}

// Typed fields are returned as entered, with no UTC offset applied, unlike current_utc.
UtcTime Dialogs::typed_time(int hour) {
  const auto answer = [this](const IntegerQuestion& question) {
    return static_cast<int>(ask(question));
  };
  UtcTime t;
  t.hour = hour;
  t.minute = answer({"Enter minute: ", 0, 59, "MINUTE MUST BE FROM 0 TO 59"});
  t.second = answer({"Enter second: ", 0, 59, "SECOND MUST BE FROM 0 TO 59"});
  t.month = answer({"Enter month (1-12): ", 1, 12, "MONTH MUST BE FROM 1 TO 12"});
  // The day is not compared with the length of the month.
  t.day = answer({"Enter day: ", 1, 31, "DAY MUST BE FROM 1 TO 31"});
  // "1980 and later", up to the largest year the signed 16-bit answer holds.
  t.year = answer({"Enter year: ", 1980, 32767, "YEAR MUST BE BIGGER THAN 1980"});
  return t;
}

void Dialogs::altitude() {
  const auto unit =
      ask(IntegerQuestion{"Enter Altitude in (1. Meters; 2. Feet): ", 1, 2, kInvalidSelection});
  const double alt = ask(
      RealQuestion{unit == 1 ? kAltitudeMetres : kAltitudeFeet, kS16Lo, kS16Hi, kInvalidAltitude});
  // The question counts units from 1, the command from 0: feet is answer 2 and goes out as 1.
  send(altitude_command(static_cast<std::uint8_t>(unit - 1),
                        static_cast<std::int16_t>(round_half_away_s32(alt))));
}

void Dialogs::restart() {
  const auto memory = ask(IntegerQuestion{
      "Invalidate memory (0=none; 1=RAM only ;2=RAM and NVRAM): ", 0, 2, kInvalidSelection});
  send(restart_command(static_cast<std::uint8_t>(memory)));
}

void Dialogs::port2_baud() {
  const auto baud = ask(IntegerQuestion{
      "Select port 2 baud rate (0 = 4800; 1 = 9600; 2 = 19200) : ", 0, 2, kInvalidEntry});
  // Sends the code, not the rate: 2 means 19200, and Enter alone selects 0, 4800 baud.
  send(port2_baud_command(static_cast<std::uint8_t>(baud)));
}

}  // namespace qx::cdu
