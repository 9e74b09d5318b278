/*
 * Runs the history windows' server calls against a real server process started by the fixture,
 * once for each engine row. It checks three things: every column a window's grid binds is present
 * in the matching answer, order headers and invoice footers agree with the sums of their lines,
 * and the balance window's delete, quantity change and re-price show up in the rows the server
 * lists afterwards. All calls go through one GecmisSunucusu taken from sunucuCagrilari() and a
 * Connection that init points at the fixture's port before each test. Message boxes are answered
 * automatically, and any general error fails the current test.
 */
#include "shell/mesajkutusu.h"
#include "shell/arkaplan.h"
#include "grid/gridview.h"
#include "history/bakiyesiparisler.h"
#include "history/cariekstre.h"
#include "history/gecmissunucusu.h"
#include "history/oncekisiparisler.h"
#include "orderserver/database.h"
#include "orderserver/repository.h"
#include "orderserver/seed.h"
#include "protocol/dataset.h"
#include "server/connection.h"
#include "tests/support/serverfixture.h"

#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cmath>

using namespace varo;
using namespace varo::gecmis;

namespace {

// Columns a grid binds that the table does not carry.
QStringList eksikKolonlar(const GridView &g, const DataSet &t)
{
    // Collects the field of every grid column that findField cannot resolve in the table, so an
    // empty list means every bound column is served. Two columns bound to the same missing field
    // add it twice.
    QStringList eksik;
    for (const GridColumn &c : g.columns())
        if (!t.findField(c.field))
            eksik << c.field;
    return eksik;
}

// Sums the field over all records and rounds to two places, so float noise does not break a
// comparison: 0.1 + 0.2 sums to 0.30000000000000004 and comes back as 0.3. A missing field gives
// 0, because the loop condition tests f.
double toplam(const DataSet &t, const char *alan)
{
    const Field *f = t.findField(QLatin1String(alan));
    double s = 0;
    for (int r = 0; f && r < t.recordCount(); ++r)
        s += f->doubleAt(r);
    return std::round(s * 100) / 100;
}

// Returns the index of the first record whose integer value in the field equals deger, or -1 when
// nothing matches or the field is absent. The index is the data set's record order, not the grid's
// row.
int satirBul(const DataSet &t, const char *alan, qint64 deger)
{
    const Field *f = t.findField(QLatin1String(alan));
    for (int r = 0; f && r < t.recordCount(); ++r)
        if (f->intAt(r) == deger)
            return r;
    return -1;
}

}  // namespace

// The history windows' server calls against the real server program, on
// SQLite and, when VARO_TEST_POSTGRES_URL is set, on PostgreSQL.
class TstGecmisSunucu : public QObject {
    Q_OBJECT

    // The server runs open (--compat): these calls are about what the windows read and
    // change; who may act for whom is tested in tst_orderserver_access and tst_e2e_server.
    testsupport::EngineServer m_server{{QStringLiteral("gecmis"), orderserver::SeedOptions{500, 10, 60}, {"--compat"}, {}}};
    // Gets its port in init, after ensure, so it always targets the server for the current engine
    // row.
    Connection m_bagc;
    GecmisSunucusu m_s;
    // Customer every call here asks about. The seeded data must give it orders, invoices,
    // collections and open balances, or the count checks below fail.
    static constexpr int kCari = 1;

    // Session for kCari with the given customer type. The type decides which columns and actions
    // the windows offer, so balanceChangesOnTheServer needs type 2.
    TSonucBilgisi oturum(int tip) const
    {
        TSonucBilgisi s;
        s.setCARINO(kCari);
        s.setSirano(1);
        s.setMusteriTipi(tip);
        return s;
    }

private slots:
    // One row per database engine; init reads its postgres column with QFETCH_GLOBAL.
    void initTestCase_data() { testsupport::addEngineRows(); }

    void initTestCase()
    {
        // Confirmations are answered Yes, so the delete action goes through; any other message is
        // acknowledged with Ok.
        shell::setMesajSunucu([](const shell::MesajIstegi &m) {
            return m.tur == shell::mtConfirmation ? int(shell::mrYes) : int(shell::mrOk);
        });
        // A general error fails the running test with its text instead of showing a dialog.
        shell::setGenelHataGosterici([](const QString &m) { QFAIL(qPrintable(m)); });
        // Binds the real server calls once; every test uses this same set.
        m_s = sunucuCagrilari();
    }

    void init()
    {
        QFETCH_GLOBAL(QString, postgres);
        QString error;
        // Starts the server for the current engine or reuses it; on failure the error text
        // explains why.
        QVERIFY2(m_server.ensure(postgres, &error), qPrintable(error));
        m_bagc.HostName = QStringLiteral("127.0.0.1");
        m_bagc.Port = m_server.port;
    }

    void cleanupTestCase() { QVERIFY(m_server.stop()); }

    // Every column a window binds comes with the server's answer.
    void answersCarryTheBoundColumns()
    {
        const TSonucBilgisi s = oturum(0);
        // Built only so its grid's bound columns can be compared with the answer; no page or
        // animation is attached.
        OncekiSiparisler onceki({}, m_s, &m_bagc, &s);
        DataSet siparisler;
        m_s.oncekiSiparisler2(m_bagc, kCari, siparisler);
        QVERIFY(siparisler.recordCount() > 0);
        QCOMPARE(eksikKolonlar(*onceki.cxGridDBTableView2, siparisler), QStringList());

        // The first order's IDNO is used to ask for that order's lines.
        const int idno = int(siparisler.fieldByName(QStringLiteral("IDNO"))->intAt(0));
        Tayrinti_siparis ayrinti;
        DataSet satirlar;
        QVERIFY(m_s.siparisAyrintisi(m_bagc, kCari, idno, satirlar));
        QVERIFY(satirlar.recordCount() > 0);
        QCOMPARE(eksikKolonlar(*ayrinti.cxGridDBTableView1, satirlar), QStringList());

        CariEkstre ekstre({}, m_s, &m_bagc, &s);
        DataSet hareketler;
        m_s.cariEkstreVer(m_bagc, kCari, hareketler);
        QCOMPARE(eksikKolonlar(*ekstre.cxGridDBTableView4, hareketler), QStringList());

        // Scans the statement for the first invoice and the first collection; the seeded data must
        // contain at least one of each kind.
        int faturaNo = -1, tahsilatNo = -1;
        for (int r = 0; r < hareketler.recordCount(); ++r) {
            const int tur = EvrakTuru(hareketler.fieldByName(QStringLiteral("TURADI"))->stringAt(r));
            const int id = int(hareketler.fieldByName(QStringLiteral("IDNO"))->intAt(r));
            if (tur == evrakFatura && faturaNo < 0)
                faturaNo = id;
            if (tur == evrakTahsilat && tahsilatNo < 0)
                tahsilatNo = id;
        }
        QVERIFY(faturaNo > 0 && tahsilatNo > 0);

        Tayrinti_fatura fatura;
        DataSet faturaSatirlari, faturaAlti;
        QVERIFY(m_s.faturaGetir(m_bagc, kCari, faturaNo, faturaSatirlari));
        QVERIFY(faturaSatirlari.recordCount() > 0);
        QCOMPARE(eksikKolonlar(*fatura.cxGridDBTableView1, faturaSatirlari), QStringList());
        // The document kind is its text and the term a number of days.
        QVERIFY(isStringType(faturaSatirlari.fieldByName(QStringLiteral("STOKHAR_HAREKETTIPI2"))->dataType()));
        QCOMPARE(faturaSatirlari.fieldByName(QStringLiteral("STOKHAR_HAREKETTIPI2"))->stringAt(0),
                 QStringLiteral("Satış Faturası"));
        QVERIFY(isIntegerType(faturaSatirlari.fieldByName(QStringLiteral("STOKHAR_VADE"))->dataType()));
        QCOMPARE(faturaSatirlari.fieldByName(QStringLiteral("STOKHAR_VADE"))->intAt(0), 60);
        // The footer answer only has to carry the five total fields checked next.
        QVERIFY(m_s.faturaAltGetir(m_bagc, faturaNo, faturaAlti));
        for (const char *f : {"TOPLAM", "TOPLAMINDIRIM", "MATRAH", "KDVTUTAR", "KDVDAHIL"})
            QVERIFY2(faturaAlti.findField(QLatin1String(f)), f);

        Tayrinti_tahsilat tahsilat;
        DataSet tah;
        QVERIFY(m_s.tahsilat(m_bagc, tahsilatNo, tah));
        // A collection comes back as exactly one record.
        QCOMPARE(tah.recordCount(), 1);
        QCOMPARE(eksikKolonlar(*tahsilat.cxGridDBTableView1, tah), QStringList());

        Tbakiyesiparisler bakiye(m_s);
        DataSet bakiyeler;
        m_s.bakiyelerVer(m_bagc, kCari, bakiyeler);
        QVERIFY(bakiyeler.recordCount() > 0);
        QCOMPARE(eksikKolonlar(*bakiye.cxGridDBTableView1, bakiyeler), QStringList());

        Ttumsiparisler tum(m_s);
        DataSet hepsi, biri;
        m_s.tumSiparislerVer(m_bagc, kCari, 0, hepsi);
        QCOMPARE(eksikKolonlar(*tum.cxGridDBTableView1, hepsi), QStringList());
        // Item 0 lists every line of every order of the customer.
        int tumSatirlar = 0;
        // Asks for each order's lines in turn, so the combined item-0 listing must hold exactly
        // the same number of records.
        for (int r = 0; r < siparisler.recordCount(); ++r) {
            DataSet t;
            m_s.siparisAyrintisi(m_bagc, kCari, int(siparisler.fieldByName(QStringLiteral("IDNO"))->intAt(r)), t);
            tumSatirlar += t.recordCount();
        }
        QCOMPARE(hepsi.recordCount(), tumSatirlar);
        // Takes the first listed item and asks again filtered by its number; every returned line
        // must carry that number and be part of the full list.
        const qint64 stokno = hepsi.fieldByName(QStringLiteral("STOK_STOKNO"))->intAt(0);
        m_s.tumSiparislerVer(m_bagc, kCari, int(stokno), biri);
        QVERIFY(biri.recordCount() >= 1 && biri.recordCount() <= hepsi.recordCount());
        for (int r = 0; r < biri.recordCount(); ++r)
            QCOMPARE(biri.fieldByName(QStringLiteral("STOK_STOKNO"))->intAt(r), stokno);
    }

    // What a header or invoice says it totals is what its lines add up to.
    void headersAgreeWithTheirLines()
    {
        DataSet siparisler;
        m_s.oncekiSiparisler2(m_bagc, kCari, siparisler);
        // For each order header, TUTAR, NETTUTAR and VERGI must equal the rounded sums of the
        // lines' TUTAR, NETTUTAR and VERGITUTARI; the tax field has a different name on the lines.
        for (int r = 0; r < siparisler.recordCount(); ++r) {
            DataSet t;
            m_s.siparisAyrintisi(m_bagc, kCari, int(siparisler.fieldByName(QStringLiteral("IDNO"))->intAt(r)), t);
            QCOMPARE(siparisler.fieldByName(QStringLiteral("TUTAR"))->doubleAt(r), toplam(t, "TUTAR"));
            QCOMPARE(siparisler.fieldByName(QStringLiteral("NETTUTAR"))->doubleAt(r), toplam(t, "NETTUTAR"));
            QCOMPARE(siparisler.fieldByName(QStringLiteral("VERGI"))->doubleAt(r), toplam(t, "VERGITUTARI"));
        }
        DataSet hareketler;
        m_s.cariEkstreVer(m_bagc, kCari, hareketler);
        for (int r = 0; r < hareketler.recordCount(); ++r) {
            // Only invoice rows have a footer; collections and other kinds are skipped.
            if (EvrakTuru(hareketler.fieldByName(QStringLiteral("TURADI"))->stringAt(r)) != evrakFatura)
                continue;
            const int id = int(hareketler.fieldByName(QStringLiteral("IDNO"))->intAt(r));
            DataSet alt, satirlar;
            m_s.faturaAltGetir(m_bagc, id, alt);
            m_s.faturaGetir(m_bagc, kCari, id, satirlar);
            // An invoice's statement debit is its tax-included total, and the footer's MATRAH
            // equals the sum of the lines' STOKHAR_NETTLTUTAR.
            QCOMPARE(hareketler.fieldByName(QStringLiteral("BORC"))->doubleAt(r),
                     alt.fieldByName(QStringLiteral("KDVDAHIL"))->doubleAt(0));
            QCOMPARE(alt.fieldByName(QStringLiteral("MATRAH"))->doubleAt(0), toplam(satirlar, "STOKHAR_NETTLTUTAR"));
        }
    }

    // The balance window's three changes, seen in the rows the server lists
    // afterwards.
    void balanceChangesOnTheServer()
    {
        // Type 2 opened from StokListesi is the case that offers F1, so all three changes are
        // available.
        TSonucBilgisi s = oturum(2);
        Tbakiyesiparisler w(m_s);
        w.bagim = &m_bagc;
        w.bilgi = &s;
        w.kullaniciKurallari(BakiyeAcan::StokListesi);
        w.BakiyeAlalim();
        // At least three rows are needed: one to delete, one to change, one to re-price.
        QVERIFY(w.bakiyesepet->recordCount() >= 3);
        auto satir = [&](int r, const char *alan) { return w.bakiyesepet->fieldByName(QLatin1String(alan))->value(r); };
        // Focuses the grid on the record with this STOKHAR_NO; viewRow turns the record index into
        // the grid's row, which need not be the same number.
        auto odakla = [&](qint64 stokharNo) {
            const int r = satirBul(*w.bakiyesepet, "STOKHAR_NO", stokharNo);
            if (r >= 0)
                w.cxGridDBTableView1->setFocusedRow(w.cxGridDBTableView1->model()->viewRow(r));
            return r;
        };
        // Rows are tracked by STOKHAR_NO rather than by position, because each change reloads the
        // list and the positions can shift.
        const qint64 silinen = satir(0, "STOKHAR_NO").toLongLong();
        const qint64 degisen = satir(1, "STOKHAR_NO").toLongLong();
        const qint64 fiyatlanan = satir(2, "STOKHAR_NO").toLongLong();
        const double ilkFiyat = satir(2, "BIRIMFIYAT").toDouble();
        const double miktar = satir(2, "MIKTAR").toDouble();

        QVERIFY(odakla(silinen) >= 0);
        // B1 deletes after a confirmation that is answered Yes, so the reloaded list must no
        // longer contain the row.
        w.B1Click();
        QCOMPARE(satirBul(*w.bakiyesepet, "STOKHAR_NO", silinen), -1);

        QVERIFY(odakla(degisen) >= 0);
        // Stubs the quantity dialog to accept with 1, so the server's KALAN for that row must read
        // 1.
        w.adetDialogu = [](Tbakiyedegistir &d) {
            d.adet->setValue(1);
            return int(QDialog::Accepted);
        };
        w.B2Click();
        const int r = satirBul(*w.bakiyesepet, "STOKHAR_NO", degisen);
        QVERIFY(r >= 0);
        QCOMPARE(satir(r, "KALAN").toDouble(), 1.0);

        QVERIFY(odakla(fiyatlanan) >= 0);
        w.fiyatDialogu = [](Tfiyatdegistir &d) {
            d._fiyat->setValue(123.45);
            d._iskonto->setValue(10);
            return int(QDialog::Accepted);
        };
        // The re-price notice is replaced with a no-op.
        w.duzBilgi = [](const QString &, const QString &) {};
        for (int kez = 0; kez < 2; ++kez)  // the first price survives a second re-price too
            w.F1Click();
        const int f = satirBul(*w.bakiyesepet, "STOKHAR_NO", fiyatlanan);
        QVERIFY(f >= 0);
        QCOMPARE(satir(f, "BIRIMFIYAT").toDouble(), 123.45);
        QCOMPARE(satir(f, "INDIRIMORANI1").toDouble(), 10.0);
        // ILKFIYAT keeps the price from before both re-prices, and a price change leaves MIKTAR
        // untouched.
        QCOMPARE(satir(f, "ILKFIYAT").toDouble(), ilkFiyat);
        QCOMPARE(satir(f, "MIKTAR").toDouble(), miktar);
    }
};

// A full application is needed because the windows create widgets.
QTEST_MAIN(TstGecmisSunucu)
#include "tst_gecmis_sunucu.moc"
