#pragma once

namespace varo {

// The most rows a stock search answers with. The server stops there; the
// client, getting exactly this many, tells the user the list was cut.
// Large enough for any search a dealer narrows by hand, small enough for the
// grid to show and the server to rank within its time goals.
constexpr int kStokAramaSiniri = 10000;

}  // namespace varo
