/*
 * A real shared object with the engine's C interface, for testing the loader end to end. Every call
 * is appended as one line to the file named by QUARN_TEST_ENGINE_LOG. Built twice: complete, and
 * without the call exports (QUARN_TEST_ENGINE_PARTIAL) to show that a missing export is never called.
 */
#include "engine/QuarnEngine.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

static QuarnRegStateCallback regState;

static void logLine(const char* format, ...)
{
    const char* path = getenv("QUARN_TEST_ENGINE_LOG");
    if (!path)
        return;
    FILE* file = fopen(path, "a");
    if (!file)
        return;
    va_list args;
    va_start(args, format);
    vfprintf(file, format, args);
    va_end(args);
    fputc('\n', file);
    fclose(file);
}

void dll_init(int size, int sprt)
{
    logLine("dll_init %d %d", size, sprt);
}

int dll_registerAccount(const char* id, const char* registrar, const char* realm, const char* user,
                        const char* password, const char* proxy, int one, int rereg, int rtrp, int keep,
                        int udp)
{
    logLine("dll_registerAccount %s %s %s %s %s %s %d %d %d %d %d", id, registrar, realm, user, password,
            proxy ? proxy : "(none)", one, rereg, rtrp, keep, udp);
    if (regState)
        regState(0, 200); /* answers from inside the call, as an engine may */
    return 42;
}

void dll_shutdown(void)
{
    logLine("dll_shutdown");
}

void onRegStateCallback(QuarnRegStateCallback callback)
{
    logLine("onRegStateCallback");
    regState = callback;
}

#ifndef QUARN_TEST_ENGINE_PARTIAL
void dll_setTemporaryFolder(const char* folder)
{
    logLine("dll_setTemporaryFolder %s", folder);
}

int dll_makeCall(int accountId, const char* uri)
{
    logLine("dll_makeCall %d %s", accountId, uri);
    return 5;
}

void dll_dialDtmf(int callId, const char* digit, int one)
{
    logLine("dll_dialDtmf %d %s %d", callId, digit, one);
}
#endif
