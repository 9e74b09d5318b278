#pragma once
// The lower part the order detail and the balance window share: the order's
// state, delivery and cargo, both sides' messages and the money totals.

#include "history/hesaplar.h"
#include "protocol/transferobjects.h"

#include <QWidget>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QHBoxLayout;
class QScreen;
class QRect;

namespace varo::gecmis {

class SiparisDipPaneli : public QWidget {
    Q_OBJECT
public:
    explicit SiparisDipPaneli(QWidget *parent = nullptr);

    QLabel *_sipdurun, *_teslimcinsi, *_kargocinsi, *_kargo, *_veren;
    QPlainTextEdit *_sizin, *_bizim;
    QLabel *aratoplaml, *indiriml, *nettutarl, *vergil, *geneltoplaml;
    // Buttons go here, right of the totals.
    QHBoxLayout *dugmeler;

    // The order data of `asagi`; the seller's note is added to the receiving
    // side's note when it is more than blanks.
    void siparisBilgisiGoster(const TSiparisDipAyrinti &asagi);
    void toplamlariGoster(const Toplamlar &t);
};

// Where the history dialogs go: `sol` pixels from the left (and top) edge,
// screen width minus twice that, screen height minus 150.
QRect dialogYeri(int sol, const QScreen *ekran = nullptr);

}  // namespace varo::gecmis
