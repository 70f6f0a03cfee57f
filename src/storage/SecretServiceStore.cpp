/*
 * Keeps the password key in the Secret Service as base64 text under one schema attribute. Each
 * lookup or store starts an asynchronous libsecret call with a fresh main context made
 * thread-default. PendingCall::wait then turns that context until the callback hands back a
 * result, while a timer cancels the call once the time-out passes. The matching finish call then
 * reads the result or the error.
 */
#include "storage/SecretServiceStore.h"

#include <QLoggingCategory>

#include <libsecret/secret.h>
#include <openssl/crypto.h>

#include <cstring>

Q_LOGGING_CATEGORY(lcSecrets, "quarn.secrets", QtWarningMsg)

namespace {

const SecretSchema* keySchema()
{
    static const SecretSchema schema = {
        "org.quarn.Quarn.PasswordKey",
        SECRET_SCHEMA_NONE,
        {{"purpose", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr};
    return &schema;
}

// Lookup and store both pass this value for the purpose attribute, so they address the same item.
constexpr const char* purpose = "account-password-key";

// Runs one asynchronous libsecret call on a private main context until it finishes or the time-out
// cancels it.
struct PendingCall
{
    GMainContext* context = g_main_context_new();
    GCancellable* cancellable = g_cancellable_new();
    GAsyncResult* result = nullptr;

    ~PendingCall()
    {
        if (result)
            g_object_unref(result);
        g_object_unref(cancellable);
        g_main_context_unref(context);
    }

    static void done(GObject*, GAsyncResult* result, gpointer self)
    {
        // The callback takes its own reference, released in the destructor, so the result outlives
        // it.
        static_cast<PendingCall*>(self)->result = G_ASYNC_RESULT(g_object_ref(result));
    }

    static gboolean timedOut(gpointer self)
    {
        g_cancellable_cancel(static_cast<PendingCall*>(self)->cancellable);
        return G_SOURCE_REMOVE;
    }

    // The loop ends only when done runs. A cancelled call also finishes through done, with a
    // cancellation error, so the time-out cannot leave the loop spinning.
    void wait(int timeoutMilliseconds)
    {
        GSource* timer = g_timeout_source_new(static_cast<guint>(timeoutMilliseconds));
        g_source_set_callback(timer, &PendingCall::timedOut, this, nullptr);
        g_source_attach(timer, context);
        while (!result)
            g_main_context_iteration(context, TRUE);
        // The timer is destroyed before the call goes away, so it cannot fire on a freed
        // PendingCall.
        g_source_destroy(timer);
        g_source_unref(timer);
    }
};

} // namespace

SecretServiceStore::SecretServiceStore(int timeoutMilliseconds) : m_timeoutMilliseconds(timeoutMilliseconds)
{
}

std::optional<QByteArray> SecretServiceStore::lookupKey()
{
    PendingCall call;
    // libsecret delivers the callback on the thread-default context, which is the one wait
    // iterates.
    g_main_context_push_thread_default(call.context);
    secret_password_lookup(keySchema(), call.cancellable, &PendingCall::done, &call, "purpose", purpose,
                           nullptr);
    call.wait(m_timeoutMilliseconds);
    g_main_context_pop_thread_default(call.context);

    GError* error = nullptr;
    gchar* secret = secret_password_lookup_finish(call.result, &error);
    if (error) {
        qCDebug(lcSecrets) << "key lookup failed:" << error->message;
        g_error_free(error);
        return std::nullopt;
    }
    // No error and no secret means no key was stored yet, which gives the empty key the interface
    // promises.
    if (!secret)
        return QByteArray();
    // libsecret wipes its own copy when it frees it.
    QByteArray key = QByteArray::fromBase64(QByteArray::fromRawData(secret, qsizetype(strlen(secret))));
    secret_password_free(secret);
    return key;
}

bool SecretServiceStore::storeKey(const QByteArray& key)
{
    // The secret goes in as text, so the key is base64-encoded; this copy is wiped once the store
    // has finished.
    QByteArray encoded = key.toBase64();
    PendingCall call;
    g_main_context_push_thread_default(call.context);
    secret_password_store(keySchema(), SECRET_COLLECTION_DEFAULT, "Quarn account password key",
                          encoded.constData(), call.cancellable, &PendingCall::done, &call, "purpose",
                          purpose, nullptr);
    call.wait(m_timeoutMilliseconds);
    g_main_context_pop_thread_default(call.context);

    GError* error = nullptr;
    const gboolean stored = secret_password_store_finish(call.result, &error);
    OPENSSL_cleanse(encoded.data(), size_t(encoded.size()));
    if (error) {
        qCDebug(lcSecrets) << "key store failed:" << error->message;
        g_error_free(error);
        return false;
    }
    return stored;
}
