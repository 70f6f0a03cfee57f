/*
 * Gathers one of each window-side double and builds a CallModel on FakeEngine as a phone that has
 * already registered. The engine and the prompter-side doubles go in through servicesFor, while
 * the view, timers and balance are attached afterwards through modelView. The helpers inject
 * engine events and dial pad presses directly into the model's parts. They read results back from
 * the recording view and from the engine's record of its calls.
 */
#pragma once

#include "FakeEngine.h"
#include "PhoneDoubles.h"
#include "phone/CallModel.h"
#include "phone/ModalGuard.h"

#include <QTest>

// One of each window-side double, for a call model on any engine.
struct PhoneSides
{
    RecordingPhoneView view;
    HookedPrompter prompter;
    ModalGuard modalGuard;
    RecordingTimers timers;
    RecordingSounds sounds;
    FakeConnection connection;
    FakeMicrophone microphone;
    RecordingRecentCalls recentCalls;
    CountingBalance balance;
    RecordingSleeper sleeper;

    PhoneServices servicesFor(EngineApi& engine)
    {
        return {engine, prompter, modalGuard, sounds, connection, microphone, recentCalls, sleeper};
    }
    // The view, timers and balance are not part of the services, so the model gets them through
    // attachView after it is built.
    CallModelView modelView() { return {view, timers, balance}; }

    // What the window's opening and the registration leave behind.
    static void registered(CallModel& model, int accountId, const QString& registrar)
    {
        // The lines are reset before the session is filled, so no line from an earlier state
        // carries over.
        model.lines().resetLines();
        PhoneSession& session = model.session();
        session.registeredUser = QStringLiteral("alice");
        session.accountId = accountId;
        session.registrarAddress = registrar;
        session.accountPageAddress = QStringLiteral("https://accounts.example.test/me");
        session.internetUp = true;
        // This stands in for a finished registration, so calls can be placed without running one.
        model.state().phoneReady = true;
    }
};

// A registered phone window on the fake engine, ready for calls.
struct PhoneRig : PhoneSides
{
    FakeEngine engine;
    // The base doubles and the engine are declared before the model, so they exist when
    // servicesFor hands them over.
    CallModel model{servicesFor(engine)};

    PhoneRig()
    {
        // The engine is loaded first, then the view is attached, and only then is registration
        // faked, so registered() acts on a model that already has a window.
        engine.load();
        model.attachView(modelView());
        registered(model, 7, QStringLiteral("10.0.0.1"));
    }

    CallState& state() { return model.state(); }
    LineRecord& line(int n) { return model.state().lineTable.at(n); }
    void fire(int callId, int callState) { model.events().onCallState(callId, callState); }
    void offer(int callId, const QString& uri) { model.events().onCallIncoming(callId, uri); }
    void select(int line) { model.lines().selectLine(line); }
    QString status() const { return view.label(PhoneLabel::Status); }
    QString caption() const { return view.label(PhoneLabel::Caption); }

    void enterNumber(const QString& number)
    {
        for (QChar c : number)
            model.numberEntry().dialPad(c);
    }

    // Dials `number` on the active line and lets the engine connect it; returns the call's id.
    int connectOutgoing(const QString& number)
    {
        enterNumber(number);
        model.calls().call();
        // call() places the call on the active line, so the id is read from there afterwards.
        const int id = state().active().callId;
        // The states come in the order an answered outgoing call reports them, so the model ends
        // at connected.
        for (int s : {QUARN_CALL_CALLING, QUARN_CALL_RINGING, QUARN_CALL_ANSWERED, QUARN_CALL_CONNECTED})
            fire(id, s);
        return id;
    }

    QStringList engineCalls(const QString& name) const
    {
        QStringList out;
        for (const FakeEngine::Call& call : engine.callsNamed(name)) {
            QStringList args;
            for (const QVariant& arg : call.args)
                args << arg.toString();
            // Each recorded call becomes its arguments joined by commas, for example 3 and "x"
            // become "3,x", one string per call in recorded order.
            out << args.join(QLatin1Char(','));
        }
        return out;
    }
};
