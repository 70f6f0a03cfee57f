// Measures the contacts window with a full address book of 1000 contacts, offscreen, and prints
// medians over repeated runs:
//   - load plus tree fill: the window's set-up, which reads the contact file and lists every contact,
//   - one search keystroke that narrows the list (the first letter typed into an empty search box),
//   - one keystroke that empties the search box again (every contact listed anew).
// Targets: load plus fill 50 ms, a keystroke 5 ms.
// Usage: quarn_side_bench [runs]   (default 21)
#include "common/Prompter.h"
#include "contacts/ContactBook.h"
#include "contacts/ContactFile.h"
#include "storage/DataFolder.h"
#include "ui/SideWindowHost.h"
#include "ui/contacts/CContact.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Never blocks the offscreen run: every confirmation is answered yes and every message is dropped.
class SilentPrompter : public Prompter
{
public:
    void information(const QString&) override {}
    bool confirm(const QString&, const QString&) override { return true; }
};

// A host with no busy line that is never ready to call, and whose display, dial and close hooks do
// nothing, so the window's actions reach nothing outside it.
class IdleHost : public SideWindowHost
{
public:
    bool activeLineBusy() const override { return false; }
    bool readyToCall() const override { return false; }
    void setNumberDisplay(const QString&) override {}
    void setNameDisplay(const QString&) override {}
    void dial() override {}
    void recentCallsClosed() override {}
    void contactsClosed() override {}
};

// Takes the values by copy, so sorting leaves the caller's vector in its run order; an even count
// averages the two middle values, e.g. {1, 2, 3, 4} gives 2.5. Each vector here has one entry per
// run, and runs is at least 1.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double millisecondsSince(const QElapsedTimer& timer)
{
    // Nanoseconds divided down, so keystrokes well under a millisecond still show.
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// 1000 contacts with made-up names spread over the alphabet, each with a mobile.
ContactList fullBook()
{
    // (i * 7) % 20 walks all 20 first names in any 20 consecutive i, since 7 and 20 share no
    // factor, and i % 25 cycles the last names. A pair depends only on i % 100, so across the book
    // each name comes back every 100 contacts, while the mobile numbers all differ.
    static const char* const first[] = {"Ada",  "Ben", "Cleo",  "Dan",  "Eva",  "Finn", "Gus",
                                        "Hana", "Ivo", "Jo",    "Kai",  "Lena", "Max",  "Nora",
                                        "Otto", "Pia", "Quinn", "Rosa", "Sam",  "Tara"};
    static const char* const last[] = {"Ahlberg", "Brandt", "Costa", "Dahl", "Engel", "Fox",   "Grund",
                                       "Holm",    "Ibsen",  "Jung",  "Kern", "Lund",  "Moser", "Nagel",
                                       "Ortiz",   "Park",   "Quist", "Roth", "Stein", "Thal",  "Ueda",
                                       "Vogel",   "Weiss",  "Xu",    "Young"};
    ContactList book;
    for (int i = 0; i < ContactList::capacity; ++i) {
        ContactRecord contact;
        contact.name =
            QString::fromLatin1(first[(i * 7) % 20]) + QLatin1Char(' ') + QString::fromLatin1(last[i % 25]);
        contact.mobile = QString::number(4915550000 + i);
        contact.addressKind = QStringLiteral("HA");
        book.add(contact);
    }
    return book;
}

} // namespace

int main(int argc, char** argv)
{
    // Set before QApplication is built, because the platform plugin is chosen in its constructor.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A non-numeric argument reads as 0 and is raised to one run.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 21;

    QTemporaryDir dir;
    const DataFolder folder(dir.path() + QStringLiteral("/Quarn"));
    // Written once: every run reads the same file.
    if (!saveContacts(folder, fullBook())) {
        std::fprintf(stderr, "could not write the contact file\n");
        return 1;
    }

    SilentPrompter prompter;
    IdleHost host;
    std::vector<double> loads, setUps, narrowing, widening;
    int listed = 0, narrowed = 0;
    for (int run = 0; run < runs; ++run) {
        // A bare list, so the file's read is timed without the window and printed as its share of
        // the set-up.
        ContactList alone;
        QElapsedTimer load;
        load.start();
        loadContacts(folder, alone);
        loads.push_back(millisecondsSince(load));

        // A new book and window on each run, so set-up starts empty and the search box holds no
        // text.
        ContactBook book(prompter);
        CContact window(book, host, prompter);
        auto* tree = window.findChild<QTreeWidget*>();
        auto* search = window.findChild<QLineEdit*>();

        QElapsedTimer timer;
        timer.start();
        window.setUp(folder);
        setUps.push_back(millisecondsSince(timer));
        // Overwritten on each run; the counts printed are the last run's.
        listed = tree->topLevelItemCount();

        timer.restart();
        // Only the work done before keyClick returns is timed, including any filtering the
        // keystroke triggers synchronously.
        QTest::keyClick(search, Qt::Key_J);
        narrowing.push_back(millisecondsSince(timer));
        narrowed = tree->topLevelItemCount();

        timer.restart();
        QTest::keyClick(search, Qt::Key_Backspace);
        widening.push_back(millisecondsSince(timer));
    }

    std::printf("Contacts window, %d contacts, %d runs (medians)\n", listed, runs);
    std::printf("  load plus tree fill           %8.2f ms   (target 50 ms)\n", median(setUps));
    std::printf("    of which the file alone     %8.2f ms\n", median(loads));
    std::printf("  keystroke, narrowing (%2d)     %8.2f ms   (target 5 ms)\n", narrowed, median(narrowing));
    std::printf("  keystroke, emptying the box   %8.2f ms   (every contact listed again)\n",
                median(widening));
    return 0;
}
