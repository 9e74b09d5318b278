#pragma once
// What the history windows share: the export of their grids, their "Excel Kaydet"/"Kapat" pair, and the background load of a
// tab's grid.

#include <QString>
#include <functional>
#include <utility>

class QBoxLayout;
class QDialog;
class QLabel;
class QObject;
class QPushButton;
class QWidget;

namespace varo {
class Connection;
class DataSet;
class DataSource;
class GridView;
namespace shell {
class TMesgulAnimasyonu;
}
}  // namespace varo

namespace varo::gecmis {

// "Excel Kaydet": asks for a file and writes the grid as it is shown.
void disaAktar(QWidget *sahip, const GridView &g);

// An empty value label found by its name.
QLabel *degerEtiketi(const char *ad, QWidget *parent);

// "Excel Kaydet" (Button2) then the closing button, added to `yer`; the
// closing button accepts the dialog. Returns {save, close}.
std::pair<QPushButton *, QPushButton *> kaydetKapatDugmeleri(QDialog *d, QBoxLayout *yer, std::function<void()> kaydet,
                                 const char *kapatAdi = "Kapat");

// Loads a tab's grid in the background: the busy sign shows and the grid is
// detached and disabled meanwhile; the connection message on failure. One
// load at a time: one asked for while another runs is made once that ends,
// so a customer chosen meanwhile is not dropped.
class GridYuklemesi {
public:
    // Worker thread, on a copy of the connection it opens and closes; throws on failure.
    using Getir = std::function<void(Connection &kopya, int carino, DataSet &sonuc)>;
    using Uygula = std::function<void(const DataSet &sonuc)>;  // UI thread, grid detached; may throw
    using Yerlestir = std::function<void(bool hata)>;          // UI thread, grid back and fitted
    using Bitti = std::function<void(bool hata)>;              // UI thread, last

    GridYuklemesi(GridView *g, DataSource *kaynak, QObject *baglam, std::function<void()> yeniden);
    shell::TMesgulAnimasyonu *mesgul = nullptr;

    // The copy of `bagc` is taken here, on the UI thread, as the load starts.
    void baslat(Getir getir, const Connection *bagc, int carino, Uygula uygula, Yerlestir yerlestir, Bitti bitti);
    bool suruyor() const { return m_suruyor; }

private:
    GridView *m_g;
    DataSource *m_kaynak;
    QObject *m_baglam;
    std::function<void()> m_yeniden;
    bool m_suruyor = false;
    bool m_yeniden_istendi = false;
};

}  // namespace varo::gecmis
