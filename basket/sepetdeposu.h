#pragma once

#include <QObject>
#include <functional>

namespace varo {
class DataSet;
}

namespace varo::sepet {

// The server-side basket as the client holds it: the `sepet` table and its
// reload. The badge follows the number of lines after each reload.
class SepetDeposu : public QObject {
    Q_OBJECT
public:
    explicit SepetDeposu(QObject *parent = nullptr);

    DataSet *sepet = nullptr;
    // Fills the table from the server; throws on failure.
    std::function<void(DataSet &hedef)> sepetVer;
    // The same on a worker: called on the UI thread, it takes what the call
    // needs (its own connection, the customer) and hands back the body that
    // runs on the pool. Unset: the background reload is made at once.
    std::function<std::function<void(DataSet &hedef)>()> sepetVerHazirla;

    // Reloads; on failure the table keeps what it held. Returns success.
    bool SepetiYenile();
    // Reloads on the pool while the UI goes on; the table changes on the UI
    // thread when the lines arrive, unless a later reload came first.
    // `bitti` runs on the UI thread afterwards with the outcome.
    void SepetiYenileArkaplanda(std::function<void(bool)> bitti = {});
    // Forgets the lines held; the next use loads the basket afresh.
    void bosalt();
    int satirSayisi() const;

signals:
    void yenilendi(int satirSayisi);

private:
    bool uygula(DataSet &yeni);
    // Counts the reloads: a background one that ends after a later one
    // started would bring back older lines.
    quint64 m_nesil = 0;
};

}  // namespace varo::sepet
