/*
 * Decides what a failed file operation or a serial error does to the running program. save_file
 * hands its error code to file_operation_failed, which acts only on critical ones; send_and_check
 * asks the port after sending.
 */
#include "context.h"

#include <cerrno>

#include "file_io.h"
#include "frame_reader.h"
#include "logs.h"
#include "main_screen.h"

namespace qx::datadisp {

bool is_critical_device_error(std::error_code cause) {
  // The errno numbers below have their meaning only in these two categories.
  if (cause.category() != std::generic_category() && cause.category() != std::system_category()) {
    return false;
  }
  switch (cause.value()) {
    case ENOSPC:
    case EIO:
    case EDQUOT:
    case EROFS:
      return true;
    default:
      return false;
  }
}

void file_operation_failed(Context& context, std::error_code cause) {
  if (!is_critical_device_error(cause)) return;
  // The logs change state first, so the redrawn status line can show it.
  context.logs->device_error();
  status_line_draw(context);
}

bool save_file(Context& context, const char* name, std::span<const std::uint8_t> bytes) {
  std::error_code cause;
  if (file_io::replace_file(context.file(name), bytes, cause)) return true;
  file_operation_failed(context, cause);
  return false;
}

void send_and_check(Context& context, CommandFrame& frame) {
  send_command(context.port, frame);
  context.traffic->traffic_indicator_show(frame.span(), TrafficDirection::sent);
  if (context.port.last_error() != 0) port_reset(context.port, context.reader);
}

}  // namespace qx::datadisp
