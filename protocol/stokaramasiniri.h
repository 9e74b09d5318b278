#pragma once

namespace varo {

// The most rows a stock search answers with. The server stops there; the
// client, getting exactly this many, tells the user the list was cut.
// Large enough for the searches a dealer narrows by hand, small enough for
// the server to rank and send them within its time goals (10,000 rows made
// the whole call twice its query on a million items; see docs/server.md).
constexpr int kStokAramaSiniri = 2000;

}  // namespace varo
