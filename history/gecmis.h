#pragma once
// Connects the order history (order states, account statement, balances)
// to the main window and to the order server.

#include "history/gecmissunucusu.h"

#include <QObject>

class QWidget;

namespace varo {
class Connection;
namespace shell {
class AnaPencere;
class TsTabSheet;
class TMesgulAnimasyonu;
}  // namespace shell
}  // namespace varo

namespace varo::gecmis {

class OncekiSiparisler;
class CariEkstre;
class BakiyelerSekmesi;

// Fills the three history tabs of the window and answers their popups.
void kur(shell::AnaPencere &pencere);

struct GecmisYeri {
    QWidget *pencere = nullptr;
    shell::TsTabSheet *sonceki = nullptr, *sccariekstre = nullptr, *sTabbakiyeler = nullptr;
    shell::TMesgulAnimasyonu *gifoncekiler = nullptr, *gifekstre = nullptr;
};

// The history tabs and windows, put together for one main window.
class Gecmis : public QObject {
    Q_OBJECT
public:
    // `bagc` and `sbilgi` are the main window's and outlive this object.
    Gecmis(const GecmisYeri &yer, const GecmisSunucusu &sunucu, Connection &bagc, TSonucBilgisi &sbilgi,
           QObject *parent = nullptr);

    OncekiSiparisler *oncekiler = nullptr;
    CariEkstre *ekstre = nullptr;
    BakiyelerSekmesi *bakiyeler = nullptr;

    // The balances window for the session's customer (menus, popups).
    void SiparisBakiyeleriAc();
    // All orders, or one item's (stokno 0: all).
    void TumSiparisleriAc(int stokno);
    // Another customer is acted for: the history tab in sight shows theirs.
    void cariDegisti();

private:
    GecmisYeri m_yer;
    GecmisSunucusu m_sunucu;
    Connection &m_bagc;
    TSonucBilgisi &m_bilgi;
};

}  // namespace varo::gecmis
