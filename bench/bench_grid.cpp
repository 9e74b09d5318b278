// The bound grid against the ordinary way (a QStandardItemModel filled with
// the rows behind a QSortFilterProxyModel), on a 100,000-row, 30-column
// stock table: attach and first paint, sorting by a text and a number
// column, a header filter, incremental search to the last row and best fit.
// Resident memory of each way is measured in a child process of its own.
#include "grid/gridview.h"
#include "protocol/dataset.h"
#include "tools/grid-demo/stockgen.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>

#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>

using namespace varo;

namespace {

// The record count generated for the stock table. It is also the last row's number plus one, which
// the search benchmarks expect to reach at row kRows - 1.
constexpr int kRows = 100000;
// Both ways are resized to this size, so each first paint renders the same 1600 by 900 area.
const QSize kViewSize(1600, 900);

DataSet &stock()
{
    // The data set is generated on the first call and never freed. Every benchmark and the memory
    // child share the same 100,000 records.
    static DataSet *ds = [] {
        auto *d = new DataSet;
        generateStock(*d, kRows);
        return d;
    }();
    return *ds;
}

DataSource &stockSource()
{
    // A single source over the shared data set, used by the shared grid, by each attach round and
    // by the memory child.
    static DataSource src(&stock());
    return src;
}

void firstPaint(QWidget &w)
{
    // Renders the whole widget into an image of its own size, so the paint cost is counted even
    // though nothing reaches a screen.
    QImage img(w.size(), QImage::Format_ARGB32_Premultiplied);
    w.render(&img);
    // Keeps the render's result in use so it is not dropped from the timing.
    benchmark::DoNotOptimize(img.constBits());
}

// --- our grid --------------------------------------------------------------

std::unique_ptr<GridView> makeGrid()
{
    auto g = std::make_unique<GridView>();
    // With this attribute, show() lays the widget out and polishes it as if it were visible,
    // without a window on screen.
    g->setAttribute(Qt::WA_DontShowOnScreen);
    g->setColumns(stockListColumns());
    for (const GridColumn &c : g->columns())  // all 30 columns on show, as in the ordinary table
        g->setColumnVisible(c.field, true);
    g->setHeaderFilters(true);
    g->setIncrementalSearch(true);
    // This matches the ordinary table's section size of 50, so with 900 pixels both ways show
    // about the same number of rows.
    g->setDataRowHeight(50);
    g->resize(kViewSize);
    g->show();
    return g;
}

// The shared views are widgets: they must go before the application object
// does, so main() drops them instead of leaving them to static destruction.
std::unique_ptr<GridView> g_grid;

GridView &sharedGrid()
{
    // Built and bound on the first call only, then reused by the sort, filter, search and best-fit
    // benchmarks. Whatever one leaves set carries into the next.
    if (!g_grid) {
        g_grid = makeGrid();
        g_grid->setDataSource(&stockSource());
    }
    return *g_grid;
}

// --- the ordinary way ------------------------------------------------------

struct Standard {
    // Members are destroyed in reverse order: the view goes first, then the proxy, then the model
    // it reads from.
    QStandardItemModel model;
    QSortFilterProxyModel proxy;
    QTableView view;
};

std::unique_ptr<Standard> makeStandard()
{
    auto s = std::make_unique<Standard>();
    const DataSet &ds = stock();
    const QList<GridColumn> cols = stockListColumns();
    s->model.setColumnCount(int(cols.size()));
    s->model.setRowCount(ds.recordCount());
    QStringList captions;
    std::vector<const Field *> fields;
    for (const GridColumn &c : cols) {
        captions << c.caption;
        // findField can give null for a column the data set lacks. Such cells still get an item,
        // just an empty one.
        fields.push_back(ds.findField(c.field));
    }
    s->model.setHorizontalHeaderLabels(captions);
    // 100,000 rows by 30 columns makes 3,000,000 items, each created and set one by one.
    for (int r = 0; r < ds.recordCount(); ++r) {
        for (int c = 0; c < int(fields.size()); ++c) {
            const Field *f = fields[std::size_t(c)];
            auto *item = new QStandardItem;
            if (f) {
                item->setData(f->displayTextAt(r), Qt::DisplayRole);
                item->setData(f->value(r), Qt::UserRole);  // sorts by value, not text
            }
            s->model.setItem(r, c, item);
        }
    }
    s->proxy.setSourceModel(&s->model);
    s->proxy.setSortRole(Qt::UserRole);
    // This lets the header-filter benchmark's fixed string "fren" match in any case.
    s->proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    s->view.setAttribute(Qt::WA_DontShowOnScreen);
    s->view.setModel(&s->proxy);
    s->view.verticalHeader()->setDefaultSectionSize(50);
    s->view.resize(kViewSize);
    s->view.show();
    return s;
}

std::unique_ptr<Standard> g_standard;

Standard &sharedStandard()
{
    if (!g_standard)
        g_standard = makeStandard();
    return *g_standard;
}

int columnOf(const char *field)
{
    // The standard model's columns come from the same list in the same order, so one index serves
    // both ways. It returns -1 when the field is absent.
    const QList<GridColumn> cols = stockListColumns();
    for (int i = 0; i < cols.size(); ++i)
        if (cols[i].field == QLatin1String(field))
            return i;
    return -1;
}

// --- benchmarks ------------------------------------------------------------

void BM_Grid_AttachFirstPaint(benchmark::State &state)
{
    // Generating the data here keeps it out of the first timed round. Each round's grid is
    // destroyed at the end of its iteration, inside the timing.
    stock();
    for (auto _ : state) {
        auto g = makeGrid();
        g->beginUpdate();
        g->setDataSource(&stockSource());
        g->endUpdate();
        firstPaint(*g);
    }
}

void BM_Standard_FillFirstPaint(benchmark::State &state)
{
    stock();
    for (auto _ : state) {
        // Each round fills all 3,000,000 items, which is why this benchmark is registered for only
        // 2 iterations.
        auto s = makeStandard();
        firstPaint(s->view);
    }
}

void gridSort(benchmark::State &state, const char *field)
{
    GridView &g = sharedGrid();
    const int c = columnOf(field);
    // Alternating the order makes every round reorder the rows rather than repeat the order
    // already in place.
    bool desc = false;
    for (auto _ : state) {
        g.model()->sort(c, desc ? Qt::DescendingOrder : Qt::AscendingOrder);
        desc = !desc;
    }
    // Dropping the sort restores source order on the shared grid. The search benchmark depends on
    // this to find the last record at row kRows - 1.
    g.model()->sort(-1);
}

void standardSort(benchmark::State &state, const char *field)
{
    Standard &s = sharedStandard();
    const int c = columnOf(field);
    bool desc = false;
    for (auto _ : state) {
        s.proxy.sort(c, desc ? Qt::DescendingOrder : Qt::AscendingOrder);
        desc = !desc;
    }
    // Restores source order on the shared proxy, for the same reason.
    s.proxy.sort(-1);
}

void BM_Grid_SortText(benchmark::State &state) { gridSort(state, "ADI"); }
void BM_Standard_SortText(benchmark::State &state) { standardSort(state, "ADI"); }
void BM_Grid_SortNumber(benchmark::State &state) { gridSort(state, "NETFIYAT"); }
void BM_Standard_SortNumber(benchmark::State &state) { standardSort(state, "NETFIYAT"); }

void BM_Grid_HeaderFilter(benchmark::State &state)
{
    GridView &g = sharedGrid();
    const int c = columnOf("ADI");
    for (auto _ : state) {
        // Only applying the filter is timed. Clearing it is paused, so each round starts from all
        // 100,000 rows.
        g.model()->setFilter(c, {FilterOp::Contains, QStringLiteral("fren")});
        state.PauseTiming();
        g.model()->clearFilters();
        state.ResumeTiming();
    }
}

void BM_Standard_HeaderFilter(benchmark::State &state)
{
    Standard &s = sharedStandard();
    // The key column is set once, so each round only changes the filter string.
    s.proxy.setFilterKeyColumn(columnOf("ADI"));
    for (auto _ : state) {
        s.proxy.setFilterFixedString(QStringLiteral("fren"));
        state.PauseTiming();
        // An empty string removes the filter.
        s.proxy.setFilterFixedString(QString());
        state.ResumeTiming();
    }
}

QString lastCode()
{
    // The last record's code is the target, so a search has to walk the whole column to find it.
    return stock().fieldByName(QStringLiteral("FINISHKOD"))->stringAt(kRows - 1);
}

void BM_Grid_IncrementalSearchToLast(benchmark::State &state)
{
    GridView &g = sharedGrid();
    const int c = columnOf("FINISHKOD");
    const QString target = lastCode();
    for (auto _ : state) {
        // Each round starts on row 0 of the search column, and clearSearch stops the new text from
        // extending the previous round's search.
        g.table()->setCurrentIndex(g.model()->index(0, c));
        g.clearSearch();
        // The round counts as correct only if the search reports a match and lands on the last
        // row. Otherwise the run is marked as failed.
        if (!g.incrementalSearch(target) || g.focusedRow() != kRows - 1)
            state.SkipWithError("search did not reach the last row");
    }
}

void BM_Standard_IncrementalSearchToLast(benchmark::State &state)
{
    Standard &s = sharedStandard();
    const int c = columnOf("FINISHKOD");
    const QString target = lastCode();
    for (auto _ : state) {
        s.view.setCurrentIndex(s.proxy.index(0, c));
        s.view.keyboardSearch(QString());  // starts a new search
        s.view.keyboardSearch(target);
        // Comparing proxy rows with record numbers holds only while the proxy is unsorted and
        // unfiltered.
        if (s.view.currentIndex().row() != kRows - 1)
            state.SkipWithError("search did not reach the last row");
        // keyboardSearch keeps typing into the same search for a moment; wait it out
        state.PauseTiming();
        // Converts milliseconds to microseconds. For example, an interval of 400 ms gives a sleep
        // of 420 ms.
        usleep(useconds_t(QApplication::keyboardInputInterval() + 20) * 1000);
        state.ResumeTiming();
    }
}

void BM_Grid_BestFit(benchmark::State &state)
{
    GridView &g = sharedGrid();
    for (auto _ : state)
        g.bestFitColumns();
}

void BM_Standard_BestFit(benchmark::State &state)
{
    Standard &s = sharedStandard();
    for (auto _ : state)
        s.view.resizeColumnsToContents();
}

long residentKb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    // The second field of statm is the resident page count. With 4096-byte pages, 25,000 pages
    // gives 100,000 KiB. The result is 0 when the file cannot be read or has fewer than two
    // fields.
    return parts.size() > 1 ? parts[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// Child mode: build one way, paint once and print how much resident memory
// it added on top of the data set.
int measureMemory(const char *which)
{
    // Generating the data before the first reading puts it in the baseline, so the difference is
    // what the view adds.
    stock();
    const long before = residentKb();
    // Both are declared outside the branches so the view stays alive until after the second
    // reading.
    std::unique_ptr<GridView> g;
    std::unique_ptr<Standard> s;
    if (std::strcmp(which, "grid") == 0) {
        g = makeGrid();
        g->setDataSource(&stockSource());
        firstPaint(*g);
    } else {
        s = makeStandard();
        firstPaint(s->view);
    }
    const long after = residentKb();
    std::printf("%ld %ld\n", before, after - before);
    return 0;
}

}  // namespace

// Each benchmark runs exactly the given number of rounds, reported in milliseconds. The ordinary
// way gets fewer rounds.
BENCHMARK(BM_Grid_AttachFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Standard_FillFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Grid_SortText)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_Standard_SortText)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Grid_SortNumber)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_Standard_SortNumber)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Grid_HeaderFilter)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_Standard_HeaderFilter)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_Grid_IncrementalSearchToLast)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_Standard_IncrementalSearchToLast)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Grid_BestFit)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_Standard_BestFit)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char **argv)
{
    // Without a platform set, the offscreen one is used, so the program runs with no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Child mode takes "--memory" followed by "grid" or anything else. Anything other than "grid"
    // measures the ordinary way.
    if (argc == 3 && std::strcmp(argv[1], "--memory") == 0) {
        QApplication app(argc, argv);
        return measureMemory(argv[2]);
    }
    QApplication app(argc, argv);

    // Resident memory, each way in a fresh process.
    for (const char *which : {"grid", "standard"}) {
        QProcess p;
        // Starts this same program as a child, so each way is measured in a process that holds
        // only that way.
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--memory"), QString::fromLatin1(which)});
        // Waits up to 600,000 ms, that is 10 minutes.
        p.waitForFinished(600000);
        const QList<QByteArray> v = p.readAllStandardOutput().trimmed().split(' ');
        // A line is printed only when the child wrote both numbers. A failed or timed-out child
        // leaves no line.
        if (v.size() == 2)
            std::printf("memory %-8s data set and process %7ld KiB, added by the view %8ld KiB\n", which,
                        v[0].toLong(), v[1].toLong());
    }
    // Flushing here puts the memory lines ahead of the benchmark output.
    std::fflush(stdout);

    benchmark::Initialize(&argc, argv);
    // Unknown flags end the run with exit code 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_grid.reset();
    g_standard.reset();
    return 0;
}
