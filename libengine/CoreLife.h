#pragma once

#include "ListeningTransport.h"

#include <functional>
#include <string>

#include <linphone/core.h>
#include <linphone/factory.h>

// The liblinphone core's life: its private folder, its log, its creation from a configuration made
// of text (nothing read from or written to the user's files) and its orderly end.
class CoreLife
{
public:
    struct Setup
    {
        int maxCalls = 5;
        int sipPort = 0;     // 0: any free port
        int keepAliveMs = 0; // the SIP stack's keep-alive period (liblinphone reads it only at start)
        // The one transport the SIP stack listens on. liblinphone takes another only at start: on
        // a running core its new listening points never carried a registration.
        ListeningTransport::Kind transport = ListeningTransport::Kind::Udp;
    };

    // A new folder quarn-engine-XXXXXX (0700) in `parent`, or in $TMPDIR (else /tmp) when `parent`
    // is empty; empty when none could be made.
    static std::string makePrivateFolder(const std::string& parent);

    // Creates and starts the core in `folder`, its events going to `callbacks` (borrowed).
    bool create(const Setup& setup, const std::string& folder, LinphoneCoreCbs* callbacks);
    // Ends the calls, un-registers, gives the answers a moment (until `settled` or at most 500 ms),
    // then stops and frees the core. `releaseReferences` lets go of the engine's own references
    // once the core has stopped. The folder goes too when asked.
    void destroy(const std::function<bool()>& settled, const std::function<void()>& releaseReferences,
                 bool withFolder);
    void removeFolder();
    // Sets the keep-alive interval (0: none) on the running core. liblinphone reads the interval
    // only when its SIP stack starts: the stack's UDP listening points take a new one at once. False
    // when they could not (no SIP provider seen): only a new core then has the interval.
    bool takeKeepAlive(int ms);
    ListeningTransport::Kind transport() const { return m_setup.transport; }

    LinphoneCore* core() const { return m_core; }

    // How a core is made from its configuration: liblinphone's factory. A test puts another in its
    // place to make a start fail, as a broken installation or an exhausted system would.
    using CoreMaker = LinphoneCore* (*)(const LinphoneFactory*, LinphoneConfig*, void*);
    static inline CoreMaker makeCore = &linphone_factory_create_core_with_config_3;
    const std::string& folder() const { return m_folder; }

private:
    LinphoneCore* m_core = nullptr;
    std::string m_folder;
    Setup m_setup;
    struct _bctbx_log_handler_t* m_logHandler = nullptr;
};
