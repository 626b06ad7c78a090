// The page's files, built into the program from qxd/web/ (see web.cmake): served as they are,
// never read from the file system at run time.
#pragma once

#include <span>
#include <string_view>

namespace qx::qxd {

struct WebAsset {
  std::string_view path;  // "/", "/app.js" ...
  std::string_view content_type;
  std::string_view body;
};

std::span<const WebAsset> web_assets();

}  // namespace qx::qxd
