#pragma once

#include <QString>

#include <exception>

namespace varo {

// A call that threw either reached the server and was refused (the server's
// reason travels with it) or never got an answer. Users act differently on
// the two, so they are told apart.
bool sunucuReddetti(const std::exception_ptr &hata);

// The text for the user: the server's own reason for a refusal, the
// connection message for anything else.
QString cagriHatasiMetni(const std::exception_ptr &hata);

}  // namespace varo
