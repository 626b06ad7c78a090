/*
 * Carries failed saves and sends to the operator. save_file hands a failure to save_failed, which
 * lets file_operation_failed deal with the logs and the status line, and adds a notice when those
 * do not show it. Both need context.logs to be plugged in, and send_and_check needs
 * context.traffic.
 */
#include "context.h"

#include <algorithm>
#include <cerrno>

#include "file_io.h"
#include "frame_reader.h"
#include "logs.h"
#include "main_screen.h"
#include "port_io.h"

namespace qx::datadisp {

bool is_critical_device_error(std::error_code cause) {
  // Values are errno numbers only in these two categories; the same number elsewhere may be
  // another error.
  if (cause.category() != std::generic_category() && cause.category() != std::system_category()) {
    return false;
  }
  switch (cause.value()) {
    case ENOSPC:
    case EIO:
    case EDQUOT:
    case EROFS:
    case EFBIG:  // past the file size limit: the disk is full as far as the file can tell
      return true;
    default:
      return false;
  }
}

void file_operation_failed(Context& context, std::error_code cause) {
  if (!is_critical_device_error(cause)) return;
  context.logs->device_error();
  status_line_draw(context);
}

void show_notice(Context& context, std::string text) {
  context.windows.show_notice(25, context.attr(1), text);
  if (std::find(context.notices.begin(), context.notices.end(), text) == context.notices.end()) {
    context.notices.push_back(std::move(text));
  }
}

void save_failed(Context& context, std::string_view name, std::error_code cause) {
  // Asked before file_operation_failed, since that turns ON logs to ERROR and the answer would
  // then be lost.
  const bool status_line_says_it = is_critical_device_error(cause) && context.logs->any_on();
  file_operation_failed(context, cause);
  if (status_line_says_it) return;
  // A failure can come with an empty cause, whose message would name no error, so fixed words take
  // its place.
  show_notice(context, "Cannot save " + std::string(name) + ": " +
                           (cause ? cause.message() : std::string("write failed")));
}

bool save_file(Context& context, const char* name, std::span<const std::uint8_t> bytes) {
  std::error_code cause;
  if (file_io::replace_file(context.file(name), bytes, cause, *context.file_calls)) return true;
  save_failed(context, name, cause);
  return false;
}

void send_and_check(Context& context, CommandFrame& frame) {
  send_command(context.port, frame);
  context.traffic->traffic_indicator_show(frame.span(), TrafficDirection::sent);
  if (context.port.last_error() != 0) port_reset(context.port, context.reader);
}

}  // namespace qx::datadisp
