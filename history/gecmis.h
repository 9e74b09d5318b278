#pragma once
// The history tabs and windows, put together for one main window.

#include "history/gecmissunucusu.h"

#include <QObject>

class QWidget;

namespace varo {
class Connection;
namespace shell {
class TsTabSheet;
class TMesgulAnimasyonu;
}  // namespace shell
}  // namespace varo

namespace varo::gecmis {

class OncekiSiparisler;
class CariEkstre;
class BakiyelerSekmesi;

struct GecmisYeri {
    QWidget *pencere = nullptr;
    shell::TsTabSheet *sonceki = nullptr, *sccariekstre = nullptr, *sTabbakiyeler = nullptr;
    shell::TMesgulAnimasyonu *gifoncekiler = nullptr, *gifekstre = nullptr;
};

class Gecmis : public QObject {
    Q_OBJECT
public:
    // `bagc` and `sbilgi` are the main window's and outlive this object.
    Gecmis(const GecmisYeri &yer, const GecmisSunucusu &sunucu, Connection &bagc, TSonucBilgisi &sbilgi,
           QObject *parent = nullptr);

    OncekiSiparisler *oncekiler = nullptr;
    CariEkstre *ekstre = nullptr;
    BakiyelerSekmesi *bakiyeler = nullptr;

    // The balances window for the session's customer (menus, stock popup).
    void SiparisBakiyeleriAc();
    // All orders, or one item's (stokno 0: all).
    void TumSiparisleriAc(int stokno);
    // The balances of a customer a representative chose; `kopya` carries that
    // customer's account and stays the caller's.
    void CariBakiyeleriAc(TSonucBilgisi &kopya);

    const GecmisSunucusu &sunucu() const { return m_sunucu; }

private:
    GecmisYeri m_yer;
    GecmisSunucusu m_sunucu;
    Connection &m_bagc;
    TSonucBilgisi &m_bilgi;
};

}  // namespace varo::gecmis
