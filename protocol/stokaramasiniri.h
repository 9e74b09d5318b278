#pragma once

namespace varo {

// The most rows a stock search answers with. The server stops there; the
// client, getting exactly this many, tells the user the list was cut.
// Large enough for the searches a dealer narrows by hand, small enough for
// the server to rank and send them within its time goals on a million
// items: the query at least 20 times faster than a plain scan, the whole
// call at most 1.5 times the query. 10,000 rows kept the second (1.13-1.23)
// but not the first (15-18 times); 7,500 was at the edge (19.8); see
// docs/server.md.
constexpr int kStokAramaSiniri = 5000;

}  // namespace varo
