// An EDS file as the EtherNet/IP plug-in reads it: the device header of the
// library, a device's parameters, assemblies and connections, and the
// information page's [Device] section. A device taken from a file keeps its
// default connection among the file's connections.
#include "FuzzSupport.h"

#include <ferrule/eds/EdsParser.h>
#include <ferrule/model/EipDeviceItem.h>
#include <ferrule/pages/EipDevicePages.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

QTemporaryDir *g_folder = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Icons are pixmaps: a widget application, on the offscreen platform unless one was chosen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    (void)new QApplication(argc, argv);  // lives as long as the process
    fuzzQuietApplication();
    g_folder = new QTemporaryDir;
    std::atexit([] { g_folder->remove(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = g_folder->filePath(QStringLiteral("device.eds"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(fuzzBytes(data, size)) != qint64(size))
        return 0;
    file.close();

    EipEdsDeviceInfo info;
    (void)readEdsDeviceHeader(path, info);
    (void)EipInformationPage::readEdsDeviceSection(path);
    EipDeviceItem device(QStringLiteral("fuzz"), QStringLiteral("192.168.0.10"));
    device.edsPath = path;
    device.loadEds();
    const int templates = device.connectionTemplates.size();
    if (templates > 0 && (device.defaultTemplateIndex < 0 || device.defaultTemplateIndex >= templates
                          || device.maxConnections < 1 || device.maxConnections > templates)) {
        std::fprintf(stderr, "the default connection lies outside the file's connections\n");
        std::abort();
    }
    return 0;
}
