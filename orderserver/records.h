#pragma once

// The values the order server's data access takes and gives, shared by all
// of its areas and by the method handlers.

#include "protocol/dataset.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <stdexcept>

namespace varo::orderserver {

class Database;

// A request the server refuses; its text goes back to the caller as the
// error of the call.
class RequestError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the server reads from and writes into the session record that travels
// with many calls. Field names follow the record's properties.
struct Session {
    QString BILGISAYARID, SaticiMail, CariAdi, SIFRE, Kullanicimail, ADI, SaticiTelefon, carikod, SaticiAdi;
    QString BilgiSayarAdi, Disip, Icip, BilgisayarKullanici;
    int Sirano = 0, SaticiNo = 0, CARINO = 0, AKTIF = 0, MusteriTipi = 1, Version = 1;
    bool Varmi = false;
};

struct OrderFooter {
    QString SizinMesaj, Durumu, Veren, Kargo, BizimMesaj, TeslimCinsi, KargoCinsi, SaticiNotu;
};

// The customers a list, a count or a report covers: one representative's
// (`representative`, a satici number), one account, or every customer when
// neither is set.
struct CustomerScope {
    int representative = 0;
    int account = 0;
};

struct StateCounts {
    int Alindi = 0, Onaylandi = 0, ParcaliHazirlandi = 0, SevkEdildi = 0, Hazirlandi = 0, Goruldu = 0;
};

struct OpeningScreen {
    int SiraNo = 0;
    QString Resim;  // JPEG as upper-case hexadecimal text
    QString Baslik, Arama;
};

struct BasketLineInput {
    int carino = 0, stokno = 0, verenid = 0;
    QString barkod, stokadi;
    double miktar = 0, kdv = 0, fiyat = 0, indirim = 0;
    int k = 0;  // added: the campaign mark of the row the item was picked from
};

struct OrderInput {
    int carino = 0, teslim = 0, kargo = 0, kargoFirma = 0, verenid = 0;
    QString aciklama;
};

// A request waiting in the outbox.
struct OutboxMail {
    int sirano = 0;
    QString zaman, bilgisayarid, baslik, govde;
};

using Table = std::unique_ptr<varo::DataSet>;

// Order states as stored; the names are those the customer sees.
QString orderStateName(int durum);

}  // namespace varo::orderserver
