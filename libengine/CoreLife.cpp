#include "CoreLife.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "RingbackFile.h"
#include "SipListenerHook.h"

#include <linphone/factory.h>
#include <linphone/logging.h>

#include <bctoolbox/logging.h>

using namespace std::chrono_literals;

// mediastreamer's counted hold on SRTP: exported, though in none of its headers.
extern "C" int ms_srtp_init(void);

namespace {

// Taking SRTP up from nothing runs libsrtp's self-tests, each cipher on a fresh NSS context (Debian
// builds it on NSS): some 50 ms, at every new core, because mediastreamer lets SRTP go with the
// last core. The library holds it from the moment it is loaded, which the phone does on a thread of
// its own while the sign-in window is up, so that neither the first start after signing in nor a
// restart of the SIP stack pays for it. Released with the process.
const int srtpHeld = ms_srtp_init();

// Time given at shutdown for BYEs and the un-REGISTER to be answered before the core stops; after
// it the network is declared gone so that liblinphone does not wait for an absent registrar.
constexpr auto FarewellTime = 500ms;
constexpr auto FarewellTurn = 5ms;

} // namespace

std::string CoreLife::makePrivateFolder(const std::string& parent)
{
    const char* tmp = std::getenv("TMPDIR");
    const std::string base = !parent.empty() ? parent : tmp && *tmp ? std::string(tmp) : std::string("/tmp");
    std::string pattern = base + "/quarn-engine-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data()))
        return {};
    return buffer.data();
}

bool CoreLife::create(const Setup& setup, const std::string& folder, LinphoneCoreCbs* callbacks)
{
    m_folder = folder;
    m_setup = setup;
    LinphoneFactory* factory = linphone_factory_get();

    // liblinphone's own logs go to a file in the private folder, never to the terminal: every
    // handler installed so far (standard output among them) is removed and a file handler added.
    LinphoneLoggingService* logging = linphone_logging_service_get();
    linphone_logging_service_set_log_level(logging, LinphoneLogLevelWarning);
    bctbx_list_t* handlers = bctbx_list_copy(bctbx_get_log_handlers());
    for (bctbx_list_t* it = handlers; it; it = bctbx_list_next(it))
        bctbx_remove_log_handler(static_cast<bctbx_log_handler_t*>(bctbx_list_get_data(it)));
    bctbx_list_free(handlers);
    m_logHandler = bctbx_create_file_log_handler(0, folder.c_str(), "engine.log");
    if (m_logHandler)
        bctbx_add_log_handler(m_logHandler);

    // mediastreamer's plugins: on Debian only a video renderer, which would load Qt 5, GL and some
    // 160 libraries into the phone (a Qt 6 program) for a video the engine never shows. They are
    // looked for in an empty folder of the engine's own.
    const std::string plugins = folder + "/plugins";
    std::error_code noPlugins;
    std::filesystem::create_directory(plugins, noPlugins);
    linphone_factory_set_msplugins_dir(factory, plugins.c_str());
    // The factory wants folder names that end with a slash.
    const std::string dir = folder + "/";
    linphone_factory_set_config_dir(factory, dir.c_str());
    linphone_factory_set_data_dir(factory, dir.c_str());
    linphone_factory_set_download_dir(factory, dir.c_str());

    // The sound server's buffer stays liblinphone's own (20 ms): neither liblinphone nor its
    // PulseAudio module takes another from a setting, and the process environment is the phone's
    // (changing it here would race every other thread reading it and leak into child processes).

    // The engine persists nothing: liblinphone's databases live in memory, which also spares a
    // start the creation of their files.
    // liblinphone's own network monitor would call a loopback-only host offline and drop the
    // registration; the engine watches the default route itself instead.
    const std::string configText = "[sip]\n"
                                   "auto_net_state_mon=0\n"
                                   "use_ipv6=0\n"
                                   "sip_random_port=0\n"
                                   // A second call from a caller already in a call is the phone's
                                   // to take or refuse, not liblinphone's.
                                   "reject_duplicated_calls=0\n"
                                   "keepalive_period=" +
                                   std::to_string(setup.keepAliveMs) +
                                   "\n"
                                   // A far end that vanished mid-call is noticed within
                                   // about 10 s (liblinphone's own default waits 30 s).
                                   "[rtp]\n"
                                   "nortp_timeout=10\n"
                                   // The phone sounds a failed call's end itself, once (its
                                   // busy tone, with the reason on the status line), and plays
                                   // all its other sounds too: liblinphone's own tones (a 440 Hz
                                   // busy on top of the phone's, a beep at every hang-up, hold
                                   // and waiting beeps) stay off. The ringback is not one of them.
                                   "[sound]\n"
                                   "tone_indications=0\n"
                                   "[video]\n"
                                   "capture=0\n"
                                   "display=0\n"
                                   "automatically_initiate=0\n"
                                   "automatically_accept=0\n"
                                   // No databases at all: the engine keeps nothing (the phone
                                   // keeps its own call log) and starts without making them.
                                   "[storage]\n"
                                   "uri=null\n"
                                   "call_logs_db_uri=null\n"
                                   "zrtp_secrets_db_uri=null\n"
                                   "[misc]\n"
                                   "history_max_size=0\n"
                                   "max_calls=" +
                                   std::to_string(setup.maxCalls) + "\n";
    LinphoneConfig* config = linphone_factory_create_config_from_string(factory, configText.c_str());
    m_core = makeCore(factory, config, nullptr);
    linphone_config_unref(config);
    if (!m_core)
        return false;

    linphone_core_add_callbacks(m_core, callbacks);
    linphone_core_enable_video_capture(m_core, FALSE);
    linphone_core_enable_video_display(m_core, FALSE);
    linphone_core_set_user_agent(m_core, "Quarn", PROJECT_VERSION_TEXT);
    // The phone decides which call is held: a new or resumed call must not pause the others.
    linphone_core_set_media_resource_mode(m_core, LinphoneSharedMediaResources);
    linphone_core_set_use_rfc2833_for_dtmf(m_core, TRUE);
    linphone_core_set_use_info_for_dtmf(m_core, FALSE);
    linphone_core_set_ring(m_core, nullptr); // the phone rings itself
    // The caller hears the ringback while the far end rings (a 180 without early media); the file
    // liblinphone would take by default is not installed on Debian.
    const std::string ringback = ringbackFile();
    linphone_core_set_ringback(m_core, ringback.empty() ? nullptr : ringback.c_str());
    linphone_core_set_max_calls(m_core, setup.maxCalls);

    LinphoneTransports* transports = linphone_factory_create_transports(factory);
    ListeningTransport::apply(transports, setup.transport, setup.sipPort);
    linphone_core_set_transports(m_core, transports);
    linphone_transports_unref(transports);

    if (linphone_core_start(m_core) != 0) {
        linphone_core_unref(m_core);
        m_core = nullptr;
        return false;
    }
    // Off until a registration asks for it.
    linphone_core_enable_keep_alive(m_core, FALSE);
    return true;
}

void CoreLife::destroy(const std::function<bool()>& settled, const std::function<void()>& releaseReferences,
                       bool withFolder)
{
    if (m_core) {
        if (linphone_core_get_conference(m_core))
            linphone_core_terminate_conference(m_core);
        linphone_core_terminate_all_calls(m_core);
        for (const bctbx_list_t* it = linphone_core_get_account_list(m_core); it; it = bctbx_list_next(it)) {
            auto* account = static_cast<LinphoneAccount*>(bctbx_list_get_data(it));
            LinphoneAccountParams* params =
                linphone_account_params_clone(linphone_account_get_params(account));
            linphone_account_params_set_register_enabled(params, FALSE);
            linphone_account_set_params(account, params);
            linphone_account_params_unref(params);
        }
        // Let the BYEs and the un-REGISTER go out, briefly: an absent registrar must not hold us up.
        const auto deadline = std::chrono::steady_clock::now() + FarewellTime;
        while (std::chrono::steady_clock::now() < deadline) {
            linphone_core_iterate(m_core);
            if (settled())
                break;
            std::this_thread::sleep_for(FarewellTurn);
        }
        linphone_core_set_network_reachable(m_core, FALSE);
        linphone_core_stop(m_core);
        releaseReferences();
        linphone_core_unref(m_core);
        m_core = nullptr;
    }
    if (m_logHandler)
        bctbx_remove_log_handler(m_logHandler);
    m_logHandler = nullptr;
    if (withFolder)
        removeFolder();
}

void CoreLife::removeFolder()
{
    std::error_code ignored;
    if (!m_folder.empty())
        std::filesystem::remove_all(m_folder, ignored);
    m_folder.clear();
}

bool CoreLife::takeKeepAlive(int ms)
{
    linphone_core_enable_keep_alive(m_core, ms > 0 ? TRUE : FALSE);
    if (ms <= 0 || ms == m_setup.keepAliveMs)
        return true;
    if (!SipListenerHook::setUdpKeepAlive(ms))
        return false;
    m_setup.keepAliveMs = ms;
    return true;
}
