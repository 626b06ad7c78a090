// The setup dialog: twenty questions, one per field of the setup command, in the order asked.
#include <array>

#include "dialogs.h"

namespace qx::cdu {
namespace {

// Shared by the four message rate questions.
constexpr const char* kInvalidRate = "INVALID RATE SETTING REQUESTED";
constexpr const char* kInvalidChoice = "INVALID CHOICE ENTERED";

// The position of a row is its contract with setup(), which picks answers by index: a row added or
// moved here shifts every later field there. The ranges also guard the narrowing in setup(): all
// rows fit an unsigned byte except row 9, the local offset, which is signed.
constexpr std::array<IntegerQuestion, 20> kSetupQuestions = {{
    {"Make the setup stored in NVRAM (0 = YES; 1 = NO)? ", 0, 1, kInvalidChoice},
    {"Enter type 81 message output rate (every ? seconds): ", 0, 255, kInvalidRate},
    {"Enter type 82 message output rate (every ? seconds): ", 0, 255, kInvalidRate},
    {"Enter type 83 message output rate (every ? seconds): ", 0, 255, kInvalidRate},
    {"Enter type 84 message output rate (every ? seconds): ", 0, 255, kInvalidRate},
    {"Enter 2D/3D PDOP cutoff number: ", 0, 255, "INVALID PDOP cutoff REQUESTED"},
    {"Enter mask angle in degrees: ", 0, 89, "INVALID MASK ANGLE REQUESTED"},
    {"Enter minimum signal level (0-255): ", 0, 255, "INVALID signal level REQUESTED"},
    {"Enter Velocity Averaging time in seconds (0 for off): ", 0, 255,
     "INVALID Velocity Averaging time REQUESTED"},
    {"Enter local time offset in 0.25 hours: ", -96, 96, "INVALID TIME OFFSET REQUESTED"},
    {"Enter pos format(0=L/L,A(m);1=L/L,A(f);2=ECEF;3=UTM,Alt): ", 0, 3,
     "INVALID POSITION FORMAT REQUESTED"},
    {"Enter map datum (0-7): ", 0, 7, "INVALID MAP DATUM REQUESTED"},
    {"Enter velocity format(0 = SPD/HDG; 1 = NED): ", 0, 1, "INVALID VELOCITY FORMAT REQUESTED"},
    {"Enter (0=Km/Hr; 1=MPH; 2=Knots; 3=Meters/Sec; 4=Ft/Sec): ", 0, 4,
     "INVALID VELOCITY UNITS SPECIFIED"},
    {"Enter (0= Auto 2D/3D; 1= 2D; 2= 3D) navigation mode: ", 0, 2, "INVALID MODE REQUESTED"},
    {"Enter heading type (0 = TRUE; 1 = MAGNETIC): ", 0, 1, "INVALID HEADING TYPE REQUESTED"},
    {"Enter (0 = UTC; 1 = Local time): ", 0, 1, "INVALID SELECTION"},
    {"Allow Dead-Reckoning  (0 = NO; 1 = YES): ", 0, 1, kInvalidChoice},
    {"Force 2D fixes to use user entered height(0 = NO; 1 = YES): ", 0, 1, kInvalidChoice},
    {"Filter the heading  (0 = NO; 1 = YES): ", 0, 1, kInvalidChoice},
}};

}  // namespace

// Collects all twenty answers before building anything, so nothing is sent while questions remain.
void Dialogs::setup() {
  std::array<std::int64_t, kSetupQuestions.size()> a{};
  // ask() returns only an answer in range, so each slot is valid once filled.
  for (std::size_t i = 0; i < kSetupQuestions.size(); ++i) a[i] = ask(kSetupQuestions[i]);
  // Loses nothing for the rows it is used on, whose ranges lie within 0..255. Row 9 can be
  // negative and row 5 needs a conversion, so neither goes through it.
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(a[i]); };

  SetupCommandFields f;
  f.setup_store = byte(0);
  f.rate_81 = byte(1);
  f.rate_82 = byte(2);
  f.rate_83 = byte(3);
  f.rate_84 = byte(4);
  // The cutoff is not sent as typed: pdop_cutoff_wire turns it into the form the command field
  // takes.
  f.pdop_cutoff = pdop_cutoff_wire(static_cast<double>(a[5]));
  f.mask_angle = byte(6);
  f.min_signal = byte(7);
  f.velocity_averaging = byte(8);
  // Counted in quarter hours, so -20 means five hours behind; the limits of -96 and 96 are 24
  // hours and fit a signed byte.
  f.local_offset = static_cast<std::int8_t>(a[9]);
  f.position_format = byte(10);
  f.map_datum = byte(11);
  f.velocity_format = byte(12);
  f.velocity_units = byte(13);
  f.nav_mode = byte(14);
  // The last five answers share one byte. They are passed in question order: heading type, UTC or
  // local time, dead reckoning, user height for 2D fixes, heading filter.
  f.flags = setup_flags_byte(byte(15), byte(16), byte(17), byte(18), byte(19));
  send(setup_command(f));
}

}  // namespace qx::cdu
