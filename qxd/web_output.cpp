/*
 * Passes the daemon's callbacks on to the feed, each with a steady-clock time: the event's own
 * arrival where it has one, otherwise the moment of the call.
 */
#include "web_output.h"

#include <stdexcept>

namespace qx::qxd {

// Throwing here destroys server_ first, then feed_, which it refers to.
WebOutput::WebOutput(const ListenAddress& where)
    : server_(feed_, std::chrono::steady_clock::now()) {
  std::string error;
  if (!server_.start(where, error)) throw std::runtime_error(error);
}

void WebOutput::frame(const FrameEvent& event) {
  feed_.frame(FrameResult::good, event.arrival.steady);
}

void WebOutput::frame_dropped(bool overflow) {
  feed_.frame(overflow ? FrameResult::overflow : FrameResult::bad, std::chrono::steady_clock::now());
}

void WebOutput::epoch(const EpochEvent& event) { feed_.epoch(event.epoch, event.facts, event.arrival.steady); }

void WebOutput::line(LineEvent event) {
  if (event == LineEvent::lost) feed_.line_lost(std::chrono::steady_clock::now());
}

}  // namespace qx::qxd
