#pragma once
// The basket's calls to the order server, made the way the rest of the
// program makes them: the main connection opened around a call, or a copy of
// it where the call may meet another in flight.

#include "basket/sepetsekmesi.h"

#include <functional>
#include <memory>

class TSonucBilgisi;

namespace varo {
class Connection;
class DataSet;
}  // namespace varo

namespace varo::sepet {

// `bagc` is the main connection; `oturum` hands a fresh copy of the session
// for each call that takes one (the call consumes it). Both must outlive the
// returned functions.
SepetSunucusu sepetSunucusu(Connection &bagc, std::function<std::unique_ptr<TSonucBilgisi>()> oturum);

// The basket of one customer, on a copy of the main connection. Leaves
// `hedef` untouched when the connection could not be opened.
void sepetVer(const Connection &bagc, int carino, DataSet &hedef);

}  // namespace varo::sepet
