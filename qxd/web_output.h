// The web view as one of the daemon's outputs: what the daemon learns goes to the web thread
// through a WebFeed (counts, a copy of each epoch, a lost line), and the server runs on that
// thread. Nothing here waits: the daemon's loop and the other outputs never wait for a client.
#pragma once

#include <string>

#include "output.h"
#include "web_feed.h"
#include "web_server.h"

namespace qx::qxd {

class WebOutput final : public Output {
 public:
  // Listens at `where` and starts the web thread; throws std::runtime_error with the reason
  // when it cannot listen.
  explicit WebOutput(const ListenAddress& where);

  // "http://127.0.0.1:8080/", as bound.
  std::string url() const { return "http://" + server_.bound_address() + "/"; }

  void bytes(ByteView bytes) override { feed_.bytes(bytes.size()); }
  void frame(const FrameEvent& event) override;
  void frame_dropped(bool overflow) override;
  void epoch(const EpochEvent& event) override;
  void line(LineEvent event) override;
  void finish() override { server_.stop(); }

 private:
  WebFeed feed_;
  WebServer server_;
};

}  // namespace qx::qxd
