// The Qt image plugin that makes Os2IconHandler: for the format "os2ico", and for any device whose
// contents are an OS/2 icon or pointer file, whatever its name says.
#include <QImageIOPlugin>

#include "qt/os2ico_handler.h"

class Os2IconPlugin : public QImageIOPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "os2ico.json")

public:
    Capabilities capabilities(QIODevice* device, const QByteArray& format) const override {
        if (format == "os2ico") return CanRead;
        if (!format.isEmpty() || !device || !device->isReadable()) return {};
        return Os2IconHandler::CanReadDevice(device) ? CanRead : Capabilities();
    }

    QImageIOHandler* create(QIODevice* device, const QByteArray&) const override {
        Os2IconHandler* handler = new Os2IconHandler;
        handler->setDevice(device);
        handler->setFormat("os2ico");
        return handler;
    }
};

#include "os2ico_plugin.moc"
