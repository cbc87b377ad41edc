/*
 * Tests SettingsStore, which keeps typed app values in a JSON file. Values set with SetAppValue
 * stay pending until AppSynchronize writes them, and CopyAppValue reads them back as SettingsValue
 * types. Each fixture test gets its own temporary folder, with helpers that write the store file
 * raw, parse it back and list the copies kept aside as "Tolvane.json.unreadable-*". Further tests
 * check that a sync replaces the file with a new inode of mode 0600 from the moment any file
 * appears, and that unreadable or non-regular entries are moved aside. They also check how a sync
 * behaves on a lock file beside the store that is held briefly, left behind, or held past the
 * sync's wait.
 */
#include "CreatedEntries.h"
#include "LockHolder.h"
#include "ScopedUmask.h"
#include "SettingsStore.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
using Type = SettingsValue::Type;

// Read and write for the owner alone, the 0600 that each synchronised file is expected to have;
// tests add group and other bits to it to set up wider modes.
constexpr auto OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

class SettingsStoreTest : public ::testing::Test {
protected:
    // Every test's file lives in its own temporary folder, so no test sees another's store; the
    // folder and all in it are removed when the fixture is destroyed.
    QString fileName() const { return m_dir.filePath("Tolvane.json"); }

    void writeFile(const QByteArray& contents) const
    {
        // An ASSERT in a void helper ends only this helper on failure; the calling test goes on
        // and fails later on a missing or stale file.
        ASSERT_TRUE(TestEnvironment::writeFile(fileName(), contents));
    }
    // Parses the file as it is on disk now, not the store's view of it; a missing or unparsable
    // file gives an empty object, so value() then reads as undefined and contains() as false.
    QJsonObject fileObject() const { return QJsonDocument::fromJson(TestEnvironment::fileBytes(fileName())).object(); }
    // QDir::System is added so FIFOs, devices and dangling links show up too; callers pass Dirs
    // when the copy kept aside is a folder.
    QStringList asideFiles(QDir::Filters kinds = QDir::Files) const
    {
        return QDir(m_dir.path()).entryList({"Tolvane.json.unreadable-*"}, kinds | QDir::System);
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

struct stat statOf(const QString& fileName)
{
    // A failed stat leaves this zeroed, so a missing file reads as mode 0 and inode 0 rather than
    // as stack garbage.
    struct stat info = {};
    ::stat(QFile::encodeName(fileName).constData(), &info);
    return info;
}

mode_t modeOf(const QString& fileName)
{
    // Only the permission bits are kept; the file-type bits are masked off so results compare
    // directly with 0600.
    return statOf(fileName).st_mode & 0777;
}

// The entries of a folder that were written to from its making on, as the
// kernel reports them.
class WrittenEntries {
public:
    // Non-blocking, so names() drains what has queued and stops when read finds nothing more,
    // instead of waiting for the next event.
    explicit WrittenEntries(const QString& folder) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        // Only IN_MODIFY is watched, which fires when data is written into an entry; making a file
        // or renaming one over another raises other events and is not recorded. If either call
        // fails, watching() is false and names() comes back empty.
        m_watching = m_fd >= 0 && inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_MODIFY) >= 0;
    }
    ~WrittenEntries()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // Copies are deleted so only one object ever closes the descriptor.
    WrittenEntries(const WrittenEntries&) = delete;
    WrittenEntries& operator=(const WrittenEntries&) = delete;

    bool watching() const { return m_watching; }

    QStringList names() const
    {
        QStringList names;
        alignas(inotify_event) char buffer[4096];
        // Each read returns whole events; 4096 bytes holds at least one event even with the
        // longest name, so the loop always makes progress.
        for (ssize_t got; (got = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (const char* at = buffer; at < buffer + got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                // A name written many times is listed once, in the order first seen; events on the
                // folder itself carry no name (len 0) and are skipped.
                if (event->len > 0 && !names.contains(QFile::decodeName(event->name)))
                    names.append(QFile::decodeName(event->name));
                // Each record is the fixed header followed by len bytes of null-padded name, so
                // this steps to the next record.
                at += sizeof(inotify_event) + event->len;
            }
        }
        return names;
    }

private:
    int m_fd;
    bool m_watching = false;
};
} // namespace

// The writer is destroyed before the reader is made, so the reader can only get the values from
// the file. Keys match exactly: "should log" differs from "Should Log" only in case and reads
// Absent, and an empty text stays Text, not Absent.
TEST_F(SettingsStoreTest, ValuesKeepTheirTypesAcrossStoreObjects)
{
    {
        SettingsStore writer(fileName());
        writer.SetAppValue("Running Local", SettingsValue::boolean(false));
        writer.SetAppValue("Should Log", SettingsValue::boolean(true));
        writer.SetAppValue("User Name", SettingsValue::text("Ann Example"));
        writer.SetAppValue("PW", SettingsValue::text(""));
        EXPECT_TRUE(writer.AppSynchronize());
    }
    SettingsStore reader(fileName());
    const struct {
        const char* key;
        Type type;
        QVariant value;
    } rows[] = {
        {"Running Local", Type::Boolean, false},
        {"Should Log", Type::Boolean, true},
        {"User Name", Type::Text, "Ann Example"},
        {"PW", Type::Text, ""},
        {"IPAddress", Type::Absent, QVariant()},
        {"should log", Type::Absent, QVariant()},
    };
    for (const auto& row : rows) {
        const SettingsValue value = reader.CopyAppValue(row.key);
        EXPECT_EQ(value.type(), row.type) << row.key;
        EXPECT_EQ(value.variant(), row.value) << row.key;
    }
    // On disk too: JSON Booleans and strings, not texts standing for them.
    EXPECT_TRUE(fileObject().value("Should Log").isBool());
    EXPECT_TRUE(fileObject().value("PW").isString());
}

// Only a JSON Boolean maps to Boolean and only a JSON string to Text, whatever the key: the number
// 1, an array and null all read as Other, and the string "true" stays Text.
TEST_F(SettingsStoreTest, OtherJSONTypesAreOther)
{
    writeFile(R"({"Should Log": 1, "Running Local": "true", "IPAddress": true, "List": [1], "Null": null})");
    SettingsStore store(fileName());
    EXPECT_EQ(store.CopyAppValue("Should Log").type(), Type::Other);
    EXPECT_EQ(store.CopyAppValue("Running Local").type(), Type::Text);
    EXPECT_EQ(store.CopyAppValue("IPAddress").type(), Type::Boolean);
    EXPECT_EQ(store.CopyAppValue("List").type(), Type::Other);
    EXPECT_EQ(store.CopyAppValue("Null").type(), Type::Other);
}

TEST_F(SettingsStoreTest, SetValueIsPendingUntilSynchronised)
{
    SettingsStore store(fileName());
    store.SetAppValue("List Box Size", SettingsValue::text("1,2,3,4"));
    // The file need not exist yet; fileObject is then empty and the check holds all the same.
    EXPECT_FALSE(fileObject().contains("List Box Size"));
    EXPECT_TRUE(store.AppSynchronize());
    EXPECT_EQ(fileObject().value("List Box Size").toString(), "1,2,3,4");
}

TEST_F(SettingsStoreTest, FileIsReplacedWholeAndOwnerOnly)
{
    SettingsStore store(fileName());
    store.SetAppValue("PW", SettingsValue::text("secret"));
    ASSERT_TRUE(store.AppSynchronize());
    EXPECT_EQ(modeOf(fileName()), 0600u);

    // Only the second sync is compared, since the first may create the file; a different inode
    // after it shows the file was swapped for a new one.
    const ino_t before = statOf(fileName()).st_ino;
    store.SetAppValue("PW", SettingsValue::text("other"));
    ASSERT_TRUE(store.AppSynchronize());
    EXPECT_NE(statOf(fileName()).st_ino, before) << "written in place, not through a renamed temporary file";
    EXPECT_EQ(modeOf(fileName()), 0600u);
}

TEST_F(SettingsStoreTest, WiderPermissionsAreNarrowedAtSync)
{
    writeFile("{}");
    // Mode 0644 before the store ever touches the file.
    QFile::setPermissions(fileName(), OwnerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    SettingsStore store(fileName());
    store.SetAppValue("PW", SettingsValue::text("secret"));
    ASSERT_TRUE(store.AppSynchronize());
    EXPECT_EQ(modeOf(fileName()), 0600u);
}

TEST_F(SettingsStoreTest, ReadingAnEmptyStoreWritesNothing)
{
    SettingsStore store(fileName());
    // A read of a missing file reads every key as Absent and must not create the file.
    EXPECT_EQ(store.CopyAppValue("Running Local").type(), Type::Absent);
    EXPECT_FALSE(QFile::exists(fileName()));
}

TEST_F(SettingsStoreTest, UnreadableFileIsMovedAsideAndKept)
{
    // Cut off in mid-token, so the file is not valid JSON.
    const QByteArray broken = "{\"Should Log\": tru";
    writeFile(broken);
    SettingsStore store(fileName());
    EXPECT_EQ(store.CopyAppValue("Should Log").type(), Type::Absent);
    store.SetAppValue("Should Log", SettingsValue::boolean(true));
    ASSERT_TRUE(store.AppSynchronize());

    // Exactly one copy is kept aside, holding the broken bytes unchanged, while the store file
    // itself now holds only the new value.
    const QStringList aside = asideFiles();
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(TestEnvironment::fileBytes(QDir(QFileInfo(fileName()).path()).filePath(aside.first())), broken);
    EXPECT_TRUE(fileObject().value("Should Log").toBool());
}

TEST(SettingsStoreDefaults, DefaultFileIsTheUsersOwnApplicationStore)
{
    // Not a fixture test: the default file is resolved under .config inside the directory
    // TestEnvironment::home() gives.
    const QString expected = TestEnvironment::home() + "/.config/Halvory/Tolvane.json";
    EXPECT_EQ(SettingsStore::defaultFileName(), expected);
    EXPECT_EQ(SettingsStore().fileName(), expected);
}

TEST_F(SettingsStoreTest, LiveStoreObjectsSeeEachOthersSynchronisedValues)
{
    // The second object is made before the first synchronises and has read nothing yet; it still
    // sees the value the first one wrote.
    SettingsStore first(fileName());
    SettingsStore second(fileName());
    first.SetAppValue("IPAddress", SettingsValue::text("10.0.0.2"));
    ASSERT_TRUE(first.AppSynchronize());
    EXPECT_EQ(second.CopyAppValue("IPAddress").toText(), "10.0.0.2");
}

TEST_F(SettingsStoreTest, NewStoreObjectReadsTheFileAnew)
{
    {
        SettingsStore earlier(fileName());
        earlier.SetAppValue("PW", SettingsValue::text("old"));
        ASSERT_TRUE(earlier.AppSynchronize());
    }
    // Written behind the store's back after the earlier object is gone; a new object must read
    // these bytes, not what the earlier one set.
    writeFile(R"({"PW": "changed elsewhere", "Should Log": true})");
    SettingsStore later(fileName());
    EXPECT_EQ(later.CopyAppValue("PW").toText(), "changed elsewhere");
    EXPECT_TRUE(later.CopyAppValue("Should Log").isBoolean());
}

namespace {
// The old wait on a lock left empty was the lock's stale time, half a minute;
// a machine under load still takes far less than this.
constexpr std::chrono::seconds LeftLockBound{10};

// One kind of non-regular entry: its name for the test suffix, how to make it at the store's path,
// and the QDir filter that lists it once it is moved aside.
struct OddPath {
    const char* name;
    // Puts something other than a regular file at the path.
    bool (*make)(const QString& path);
    QDir::Filters kind;
};

bool makeFifo(const QString& path)
{
    // Opening a FIFO to read blocks until a writer opens it, so a store that opened this plainly
    // would hang.
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

bool makeFolder(const QString& path)
{
    return QDir().mkdir(path);
}

// A device that never ends, behind a link as a user might leave one.
bool makeDeviceLink(const QString& path)
{
    // Reading through this link never reaches end of file.
    return QFile::link("/dev/zero", path);
}

class SettingsStoreOddPath : public SettingsStoreTest, public ::testing::WithParamInterface<OddPath> {};
} // namespace

TEST_P(SettingsStoreOddPath, IsKeptAsideAndTheStoreStartsEmpty)
{
    // Whatever the entry at the path, the store reads as empty, the sync leaves a regular file
    // with the new value, and the odd entry is listed once among the aside names under its own
    // kind.
    ASSERT_TRUE(GetParam().make(fileName()));
    SettingsStore store(fileName());
    EXPECT_EQ(store.CopyAppValue("Should Log").type(), Type::Absent);
    store.SetAppValue("Should Log", SettingsValue::boolean(true));
    ASSERT_TRUE(store.AppSynchronize());

    EXPECT_TRUE(QFileInfo(fileName()).isFile());
    EXPECT_TRUE(fileObject().value("Should Log").toBool());
    EXPECT_EQ(asideFiles(GetParam().kind).size(), 1) << "kept aside as it was";
}

INSTANTIATE_TEST_SUITE_P(NotARegularFile, SettingsStoreOddPath,
                         ::testing::Values(OddPath{"Fifo", makeFifo, QDir::AllEntries},
                                           OddPath{"Folder", makeFolder, QDir::Dirs | QDir::NoDotAndDotDot},
                                           OddPath{"DeviceLink", makeDeviceLink, QDir::AllEntries}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsStoreTest, FirstWriteNeverLeavesAnEmptyFile)
{
    // A kill can come between any two steps; at each the file is either not
    // there yet or a whole store that only its owner may read. So it is never
    // written in place, where a kill would leave part of it.
    const WrittenEntries written(path("."));
    // Without a working watch, the last check would pass on nothing seen.
    ASSERT_TRUE(written.watching());
    SettingsStore store(fileName());
    store.SetAppValue("PW", SettingsValue::text("secret"));
    // The set may or may not create the file; if it did, it must already be a whole JSON object
    // with mode 0600.
    if (QFile::exists(fileName())) {
        EXPECT_GT(QFileInfo(fileName()).size(), 0);
        EXPECT_TRUE(QJsonDocument::fromJson(TestEnvironment::fileBytes(fileName())).isObject());
        EXPECT_EQ(modeOf(fileName()), 0600u);
    }
    ASSERT_TRUE(store.AppSynchronize());
    EXPECT_EQ(fileObject().value("PW").toString(), "secret");
    EXPECT_EQ(modeOf(fileName()), 0600u);
    // The pattern matches any name that starts with the store's name and a dot, so a temporary
    // file or an aside copy left over would fail this.
    EXPECT_TRUE(QDir(path(".")).entryList({"Tolvane.json.*"}, QDir::Files | QDir::Hidden).isEmpty())
        << "no temporary file left";
    // An IN_MODIFY under the store's own name would mean data was written into it directly.
    EXPECT_FALSE(written.names().contains("Tolvane.json")) << "written in place";
}

namespace {
// What a file made with the default mode would get: readable by everybody.
constexpr mode_t CommonUmask = 022;
// Another writer keeps the lock this long, well within the wait of a write.
constexpr std::chrono::milliseconds BriefHold{500};

// The locks beside the file hold only their owners' process, program and
// host, never a setting.
bool isLock(const QString& name)
{
    // Matches both lock names that may appear beside the file, so such entries are left out of the
    // mode checks.
    return name.endsWith(".lock") || name.endsWith(".rmlock");
}
} // namespace

TEST_F(SettingsStoreTest, FirstWriteMakesEveryFileOwnerOnlyFromItsCreation)
{
    // Under umask 022 a file made with the usual mode 0666 appears as 0644; the rows expect 600
    // from its first appearance, so the store must set the mode as it creates a file rather than
    // narrow it afterwards.
    const ScopedUmask umask(CommonUmask);
    const struct {
        const char* name;
        bool lockHeld;
        // Where a link at the path leads, to a file not there yet.
        QString linkedTo;
    } rows[] = {
        {"a first write that succeeds", false, {}},
        // The file is made before the lock is asked for, so it stays.
        {"a first write that gives up on a held lock", true, {}},
        {"a first write through a link", false, "Linked.json"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QFile::remove(fileName());
        // In the link row, the store path becomes a link to Linked.json, which is not there yet;
        // the relative target resolves inside the test folder.
        ASSERT_TRUE(row.linkedTo.isEmpty() || QFile::link(row.linkedTo, fileName()));
        QLockFile writer(fileName() + ".lock");
        // tryLock(0) takes the lock at once or fails; holding it here makes the store's sync give
        // up, which shows as a false return below.
        ASSERT_TRUE(!row.lockHeld || writer.tryLock(0));
        CreatedEntries created(path("."));
        ASSERT_TRUE(created.watching());
        {
            SettingsStore store(fileName());
            store.SetAppValue("PW", SettingsValue::text("secret"));
            EXPECT_EQ(store.AppSynchronize(), !row.lockHeld);
        }
        QStringList seen;
        // Lock entries are skipped; every other entry that appeared in the folder must have been
        // 600 when the kernel first reported it.
        for (const CreatedEntries::Entry& entry : created.stop()) {
            if (isLock(entry.name))
                continue;
            seen.append(entry.name);
            EXPECT_EQ(entry.octalMode(), "600") << entry.name.toStdString() << " as it appeared";
        }
        // Through a link, the entry made is the link's target, not the link, and stat in modeOf
        // follows the link to that target.
        const QString made = row.linkedTo.isEmpty() ? "Tolvane.json" : row.linkedTo;
        EXPECT_TRUE(seen.contains(made)) << "its making went unseen";
        EXPECT_EQ(modeOf(fileName()), 0600u);
    }
}

TEST_F(SettingsStoreTest, AWriteWaitsOutALockHeldBrieflyAndStoresItsSets)
{
    writeFile(R"({"PW": "before"})");
    // Takes the lock beside the store for BriefHold on its own; the sync must wait it out and
    // succeed without reporting the lock as unavailable.
    const LockHolder holder(fileName() + ".lock", BriefHold);
    ASSERT_TRUE(holder.tookIt());
    SettingsStore store(fileName());
    store.SetAppValue("PW", SettingsValue::text("after"));
    EXPECT_TRUE(store.AppSynchronize());
    EXPECT_FALSE(store.lockWasUnavailable());
    EXPECT_EQ(fileObject().value("PW").toString(), "after");
}

TEST_F(SettingsStoreTest, LockLeftByACrashDoesNotHoldTheWrite)
{
    // Lock files with no live holder: empty, unparsable, naming this process, which holds no lock,
    // and naming an ended process on another host.
    const struct {
        const char* name;
        QByteArray contents;
    } rows[] = {
        {"empty", ""},
        {"garbled", "not a lock\n"},
        {"naming this live process, which holds nothing", TestEnvironment::lockOwnerDetails()},
        {"from another machine", TestEnvironment::lockOwnerDetails(TestEnvironment::endedProcessId(), "tolvane",
                                                                   "another-machine.example",
                                                                   "0123456789abcdef0123456789abcdef")},
    };
    for (const auto& row : rows) {
        ASSERT_TRUE(TestEnvironment::writeFile(fileName() + ".lock", row.contents));
        const auto started = std::chrono::steady_clock::now();
        {
            SettingsStore store(fileName());
            store.SetAppValue("PW", SettingsValue::text(row.name));
            EXPECT_TRUE(store.AppSynchronize()) << row.name;
        }
        // Every row must end well inside LeftLockBound, so such a lock has to be taken over at
        // once rather than waited on until it ages out.
        EXPECT_LT(std::chrono::steady_clock::now() - started, LeftLockBound) << row.name;
        EXPECT_EQ(fileObject().value("PW").toString(), row.name);
    }
}

namespace {
// A write gives up on a held lock within a few seconds; the holder here lets
// go only after this, so a write that waits for it still ends.
constexpr std::chrono::seconds HolderKeepsTheLock{12};
// The sync must have given up before this, well before the holder lets go at 12 seconds.
constexpr std::chrono::seconds GiveUpBound{8};
} // namespace

TEST_F(SettingsStoreTest, AWriteGivesUpOnALockThatStaysHeldAndKeepsItsSets)
{
    writeFile(R"({"PW": "before"})");
    // Kept in a unique_ptr so the lock can be released partway through with reset().
    auto holder = std::make_unique<LockHolder>(fileName() + ".lock", HolderKeepsTheLock);
    ASSERT_TRUE(holder->tookIt());
    const auto started = std::chrono::steady_clock::now();
    {
        SettingsStore store(fileName());
        store.SetAppValue("PW", SettingsValue::text("after"));
        EXPECT_FALSE(store.AppSynchronize());
        EXPECT_TRUE(store.lockWasUnavailable());
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, GiveUpBound);
    // The failed sync left the file as it was.
    EXPECT_EQ(fileObject().value("PW").toString(), "before");
    holder.reset();

    // The set stays pending for the next write that gets the lock.
    SettingsStore next(fileName());
    // A new object reads "after" before any sync of its own, so the unsaved set outlives the
    // object that made it.
    EXPECT_EQ(next.CopyAppValue("PW").toText(), "after");
    EXPECT_TRUE(next.AppSynchronize());
    EXPECT_FALSE(next.lockWasUnavailable());
    EXPECT_EQ(fileObject().value("PW").toString(), "after");
}
