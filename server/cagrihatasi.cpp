/*
 * Tells a call's captured exception apart by type, by rethrowing it inside try. A ServerError
 * counts as a refusal carrying the server's reason. Anything else, or no exception, counts as no
 * answer.
 */
#include "server/cagrihatasi.h"

#include "server/connection.h"
#include "server/methodclientbase.h"

namespace varo {

bool sunucuReddetti(const std::exception_ptr &hata)
{
    if (!hata)
        return false;
    try {
        std::rethrow_exception(hata);
    } catch (const ServerError &) {
        return true;
    } catch (...) {
        return false;
    }
}

QString cagriHatasiMetni(const std::exception_ptr &hata)
{
    if (hata) {
        try {
            std::rethrow_exception(hata);
        } catch (const ServerError &e) {
            // A refusal whose reason is blank after trimming falls through to the connection
            // message.
            const QString neden = QString::fromUtf8(e.what()).trimmed();
            if (!neden.isEmpty())
                return neden;
        } catch (...) {
        }
    }
    return kBaglantiKurulamiyor;
}

}  // namespace varo
