// Texts of the cdu screen that more than one module uses.
#pragma once

namespace qx::cdu {

inline constexpr const char* kBannerText = " TEN CHANNEL OEM CDU ";
inline constexpr const char* kLastErrorLabel = "Last Error: ";
inline constexpr const char* kChoicePrompt = "ENTER CHOICE: ";
inline constexpr double kVersion = 1.3;
inline constexpr const char* kInvalidEntry = "INVALID ENTRY";
inline constexpr const char* kClearError = " ";

inline constexpr const char* kLogNamePrompt = "Enter filename for logging: ";
inline constexpr const char* kOverwritePrompt = "FILE EXISTS SHOULD IT BE OVERWRITTEN? ";
inline constexpr const char* kLogOpenFailed = "COULD NOT OPEN LOG FILE FOR OUTPUT";
inline constexpr const char* kLogWriteFailed = "COULD NOT WRITE LOG FILE";
inline constexpr const char* kLogIndicator = " Logging to -> ";

// Written to standard output, after the terminal is restored, when a command cannot be sent.
inline constexpr const char* kSendFailed = "Error transfering data to OEM module";

}  // namespace qx::cdu
