#pragma once

// The host's side of view windows as the library sees it: whether the host runs several views,
// placing and raising a window, putting the main window away, and the host's notices.

#include "app/windows/app_windows.h"
#include "engine/encodable_value.h"

#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace zengine {
class BinaryMessenger;
class MethodChannel;
} // namespace zengine

namespace zidurez {

class WindowPlatform {
public:
    // Receives the host's calls (the method and its argument map, empty when it is not a map) and
    // gives the answer.
    using Handler = std::function<QCoro::Task<zengine::Value>(QString method, zengine::ValueMap arguments)>;

    virtual ~WindowPlatform() = default;
    virtual QCoro::Task<bool> multiViewSupported() = 0;
    // Places (and shows) the window of `viewId`, at `frame` when given; the frame the host chose.
    virtual QCoro::Task<std::optional<WindowFrame>> setup(qint64 viewId, bool activate, bool atMouse,
                                                          std::optional<WindowFrame> frame) = 0;
    virtual QCoro::Task<> activate(qint64 viewId) = 0;
    // Hides the main window while view windows remain, else closes it.
    virtual QCoro::Task<> closeMain() = 0;
    // An empty handler removes it.
    virtual void setHandler(Handler handler) = 0;
};

// Over the host's "windows" channel. A host that does not answer, or answers with an error, counts
// as no answer: no multi-view, no frame.
class ChannelWindowPlatform : public WindowPlatform {
public:
    static constexpr const char *kChannel = "zid.urazavuvuz.ezoduvi/windows";

    explicit ChannelWindowPlatform(zengine::BinaryMessenger *messenger);
    ~ChannelWindowPlatform() override;

    QCoro::Task<bool> multiViewSupported() override;
    QCoro::Task<std::optional<WindowFrame>> setup(qint64 viewId, bool activate, bool atMouse,
                                                  std::optional<WindowFrame> frame) override;
    QCoro::Task<> activate(qint64 viewId) override;
    QCoro::Task<> closeMain() override;
    void setHandler(Handler handler) override;

private:
    QPointer<zengine::BinaryMessenger> m_messenger;
    std::unique_ptr<zengine::MethodChannel> m_channel;
};

} // namespace zidurez
