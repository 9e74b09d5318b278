// The ticker's markup reader against any text the server may send.
#include "catalogue/kayanyazimetni.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

// The system's font cache, filled once for the process and never given
// back, is no leak of the reader's.
extern "C" const char *__lsan_default_suppressions() { return "leak:libfontconfig\n"; }

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Fonts and documents want a GUI application; none is shown.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "fuzz_kayanyazi";
    static char *argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
    // Font fallback warns on every input that names a face it lacks, which
    // would bury the fuzzer's own report in the log.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QFont font(QStringLiteral("Liberation Sans"), 12);
    const QString markup = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    auto doc = varo::katalog::kayanYaziBelgesi(markup, font);
    if (!doc)
        std::abort();
    return 0;
}
