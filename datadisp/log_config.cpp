#include "log_config.h"

#include "context.h"
#include "file_io.h"
#include "log_config_format.h"

namespace qx::datadisp {

void log_config_load(Context& context) {
  // A missing or unreadable file leaves the flags as they are; a short one sets what it holds.
  const auto bytes = file_io::read_file(context.file(kLogConfigFileName), kLogConfigFileBytes);
  if (bytes) parse_log_config(*bytes, context.log_config);
}

bool log_config_save(Context& context) {
  return save_file(context, kLogConfigFileName, encode_log_config(context.log_config));
}

}  // namespace qx::datadisp
