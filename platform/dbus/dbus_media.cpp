/*
 * Keeps a list of media players up to date from D-Bus on a thread of its own. That thread runs a
 * GLib main loop: signals and call replies arrive there, are matched to a player by sender, bus
 * name or object path, and change the list under a mutex. Changes raise a counter, so poll()
 * copies the list when the counter has moved and otherwise just moves the positions on. Controls
 * go the other way: send() posts them to the bus thread's context, which makes the D-Bus call. On
 * destruction the loop is stopped and the outstanding calls are drained before the connections are
 * released.
 */
#include "platform/dbus/dbus_media.hpp"

#include <gio/gio.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>

#include "platform/dbus/player_properties.hpp"

namespace cruscotto {

namespace {

constexpr const char* mprisPrefix = "org.mpris.MediaPlayer2.";
constexpr const char* mprisPath = "/org/mpris/MediaPlayer2";
constexpr const char* mprisPlayer = "org.mpris.MediaPlayer2.Player";
constexpr const char* bluezName = "org.bluez";
constexpr const char* bluezPlayer = "org.bluez.MediaPlayer1";
constexpr const char* properties = "org.freedesktop.DBus.Properties";

// Monotonic, so setting the wall clock does not make a playing position jump. Readings are
// comparable with each other only.
double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// The list is changed on the bus thread alone, under the mutex, because the main thread reads it.
// The connections, calls and bluezOwner_ are used on the bus thread only and need no lock.
struct DbusMedia::Impl {
    struct Player : dbus::PlayerState {
        bool bluez = false;
        // Signals carry the sender's unique name, such as ":1.42", and not the well-known name the
        // player was found under, so this is what bySender() compares.
        std::string owner;   // the unique name that sends its signals
        // poll() and playersNow() leave a player out until this is set: for MPRIS at the first
        // GetAll reply, for BlueZ at once, since its properties come along with the object.
        bool ready = false;  // its properties have come
    };

    Buses buses;
    GMainContext* context = g_main_context_new();
    GMainLoop* loop = g_main_loop_new(context, FALSE);
    GCancellable* cancel = g_cancellable_new();
    GDBusConnection* session = nullptr;
    GDBusConnection* system = nullptr;
    // Raised in call() and lowered in the reply callback, which GDBus runs even for a cancelled
    // call. run() turns the context until this is 0, because each waiting reply still points to
    // this Impl.
    int calls = 0;  // replies still to come
    std::thread thread;

    // Shared with the main thread.
    std::mutex mutex;
    std::vector<Player> players;
    // Compared with DbusMedia::revision_ in poll(); whatever alters a player that is shown has to
    // raise it, or the main thread keeps its old copy.
    std::uint64_t changes = 0;
    // One running number for seenSince, playingSince and playedUntil, so events of different
    // players can be put in order. A player found gets 1, its start of play 2, its pause 3.
    std::uint64_t order = 0;
    std::vector<std::string> notes;
    // Never emptied, unlike notes, so the same line reaches the log once however often its cause
    // returns.
    std::set<std::string> noted;

    // ---- the bus thread ----

    void run() {
        // GDBus delivers signals and replies to the context that is the thread's default when the
        // subscription or call is made. It must therefore be pushed before the watches are set up.
        g_main_context_push_thread_default(context);
        session = connect(buses.session, G_BUS_TYPE_SESSION, "session");
        system = connect(buses.system, G_BUS_TYPE_SYSTEM, "system");
        if (session) watchMpris();
        if (system) watchBluez();
        g_main_loop_run(loop);
        // Every reply still to come is cancelled and delivered before the connections go.
        g_cancellable_cancel(cancel);
        while (calls > 0) g_main_context_iteration(context, TRUE);
        for (GDBusConnection* c : {session, system})
            if (c) g_object_unref(c);
        g_main_context_pop_thread_default(context);
    }

    void note(const std::string& line) {
        std::lock_guard lock(mutex);
        if (noted.insert(line).second) notes.push_back(line);
    }

    // Returns a connection that run() releases, or null. "none" gives null without a note; an
    // empty address is looked up through GIO first. A failed lookup leaves address empty, so no
    // connection is tried and the lookup's error goes into the note.
    GDBusConnection* connect(const std::string& given, GBusType type, const char* which) {
        if (given == "none") return nullptr;
        GError* error = nullptr;
        std::string address = given;
        if (address.empty()) {
            gchar* a = g_dbus_address_get_for_bus_sync(type, cancel, &error);
            if (a) address = a;
            g_free(a);
        }
        GDBusConnection* c = nullptr;
        if (!address.empty())
            c = g_dbus_connection_new_for_address_sync(
                address.c_str(),
                GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                     G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, cancel, &error);
        if (!c) {
            note(std::string("media: no ") + which + " bus (" +
                 (error ? error->message : "no address") + "); its players are not shown");
            if (error) g_error_free(error);
            return nullptr;
        }
        // With exit-on-close a lost bus would end the process. Here closed() takes that bus's
        // players off the list and the program goes on.
        g_dbus_connection_set_exit_on_close(c, FALSE);
        g_signal_connect(c, "closed",
                         G_CALLBACK(+[](GDBusConnection* c, gboolean, GError*, gpointer self) {
                             static_cast<Impl*>(self)->closed(c);
                         }),
                         this);
        return c;
    }

    // note() locks the mutex itself, so it has to come before the lock taken here: a std::mutex
    // must not be locked twice by one thread.
    void closed(GDBusConnection* c) {
        const bool bluez = c == system;
        note(std::string("media: the ") + (bluez ? "system" : "session") +
             " bus went away; its players are not shown");
        std::lock_guard lock(mutex);
        std::erase_if(players, [&](const Player& p) { return p.bluez == bluez; });
        ++changes;
    }

    void subscribe(GDBusConnection* c, const char* sender, const char* iface, const char* member,
                   const char* path, const char* arg0, GDBusSignalFlags flags,
                   GDBusSignalCallback callback) {
        g_dbus_connection_signal_subscribe(c, sender, iface, member, path, arg0, flags, callback,
                                           this, nullptr);
    }

    // A call whose reply comes to done(impl, reply or null, error) on this thread.
    template <class Done>
    void call(GDBusConnection* c, const char* name, const char* path, const char* iface,
              const char* method, GVariant* args, Done done) {
        // Carries the callable through the single data pointer that GDBus offers. It is created
        // with the call and deleted by the reply callback, which runs once per call.
        struct Pending {
            Impl* impl;
            Done done;
        };
        ++calls;
        // Takes over args when they are floating, as g_variant_new returns them. No auto-start
        // means that asking a name nobody owns brings an error instead of launching a program; a
        // reply that takes over 5000 ms is an error too.
        g_dbus_connection_call(
            c, name, path, iface, method, args, nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000,
            cancel,
            +[](GObject* source, GAsyncResult* result, gpointer data) {
                auto* pending = static_cast<Pending*>(data);
                GError* error = nullptr;
                GVariant* reply =
                    g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
                Impl* impl = pending->impl;
                --impl->calls;
                // After the cancel in run() the reply is only counted and freed. Calling done
                // could start new calls, and the drain would have more to wait for.
                if (!g_cancellable_is_cancelled(impl->cancel)) pending->done(impl, reply, error);
                if (reply) g_variant_unref(reply);
                if (error) g_error_free(error);
                delete pending;
            },
            new Pending{this, std::move(done)});
    }

    // The caller holds the mutex. The pointer is good only until players is next added to or
    // erased from, so it must not outlive the lock.
    Player* find(const std::string& id) {
        auto it = std::find_if(players.begin(), players.end(),
                               [&](const Player& p) { return p.shown.id == id; });
        return it == players.end() ? nullptr : &*it;
    }

    // A change to a player made under the lock; the player may have gone meanwhile.
    template <class Change>
    void change(const std::string& id, Change apply) {
        std::lock_guard lock(mutex);
        if (Player* p = find(id)) {
            // Comparing the status before and after apply stamps transitions, not reports. With
            // order at 4, paused to playing sets playingSince to 5; a second "playing" report
            // leaves it; the pause then sets playedUntil to 6.
            const bool wasPlaying = p->shown.status == PlaybackStatus::playing;
            apply(*p);
            const bool playing = p->shown.status == PlaybackStatus::playing;
            if (!wasPlaying && playing) p->shown.playingSince = ++order;
            if (wasPlaying && !playing) p->shown.playedUntil = ++order;
            ++changes;
        }
    }

    // ---- MPRIS on the session bus ----

    void watchMpris() {
        // The namespace flag matches names below org.mpris.MediaPlayer2 as well. The signal gives
        // the name, its old owner and its new one; an empty new owner means the player has left
        // the bus.
        subscribe(
            session, "org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged",
            "/org/freedesktop/DBus", "org.mpris.MediaPlayer2",
            G_DBUS_SIGNAL_FLAGS_MATCH_ARG0_NAMESPACE,
            +[](GDBusConnection*, const char*, const char*, const char*, const char*,
                GVariant* args, gpointer self) {
                const char *name, *from, *to;
                g_variant_get(args, "(&s&s&s)", &name, &from, &to);
                static_cast<Impl*>(self)->mprisOwner(name, to);
            });
        subscribe(
            session, nullptr, properties, "PropertiesChanged", mprisPath, nullptr,
            G_DBUS_SIGNAL_FLAGS_NONE,
            +[](GDBusConnection*, const char* sender, const char*, const char*, const char*,
                GVariant* args,
                gpointer self) { static_cast<Impl*>(self)->mprisChanged(sender, args); });
        subscribe(
            session, nullptr, mprisPlayer, "Seeked", mprisPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
            +[](GDBusConnection*, const char* sender, const char*, const char*, const char*,
                GVariant* args,
                gpointer self) { static_cast<Impl*>(self)->mprisSeeked(sender, args); });
        // Asked after the subscriptions, so a player that appears in between is not missed. One
        // reported both ways does no harm, since mprisOwner() ignores an owner it already has.
        call(session, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
             "ListNames", nullptr, [](Impl* impl, GVariant* reply, GError*) {
                 if (!reply) return;
                 GVariantIter* names = nullptr;
                 g_variant_get(reply, "(as)", &names);
                 const char* name = nullptr;
                 while (g_variant_iter_next(names, "&s", &name))
                     if (g_str_has_prefix(name, mprisPrefix)) impl->mprisCame(name);
                 g_variant_iter_free(names);
             });
    }

    // ListNames gives names without owners, and the owner is needed to match signals. If the name
    // has gone by now the reply is an error and nothing is added.
    void mprisCame(const std::string& name) {
        call(session, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
             "GetNameOwner", g_variant_new("(s)", name.c_str()),
             [name](Impl* impl, GVariant* reply, GError*) {
                 if (!reply) return;
                 const char* owner = nullptr;
                 g_variant_get(reply, "(&s)", &owner);
                 impl->mprisOwner(name, owner);
             });
    }

    // Handles a player that comes, goes or changes hands. An empty owner removes it; a known name
    // with a new owner keeps its entry and its place in the order, and has its properties read
    // afresh.
    void mprisOwner(const std::string& name, const std::string& owner) {
        {
            std::lock_guard lock(mutex);
            Player* p = find(name);
            if (owner.empty()) {
                if (p) {
                    std::erase_if(players, [&](const Player& q) { return q.shown.id == name; });
                    ++changes;
                }
                return;
            }
            if (p && p->owner == owner) return;
            if (!p) {
                Player fresh;
                fresh.shown.id = name;
                // Cuts the 23 characters of the prefix: "org.mpris.MediaPlayer2.vlc" is first
                // shown as "vlc".
                fresh.shown.name = name.substr(std::string_view(mprisPrefix).size());
                fresh.shown.seenSince = ++order;
                players.push_back(std::move(fresh));
                p = &players.back();
            }
            p->owner = owner;
        }
        mprisReadAll(name);
    }

    // GetAll covers one interface, so both are asked and answered separately. The first reply
    // already makes the player ready; the second fills in the rest.
    void mprisReadAll(const std::string& name) {
        for (const char* iface : {"org.mpris.MediaPlayer2", mprisPlayer})
            call(session, name.c_str(), mprisPath, properties, "GetAll",
                 g_variant_new("(s)", iface), [name](Impl* impl, GVariant* reply, GError*) {
                     if (!reply) return;
                     GVariant* dict = g_variant_get_child_value(reply, 0);
                     impl->mprisApply(name, dict, true);
                     g_variant_unref(dict);
                 });
    }

    // all tells a full GetAll reply from the partial set in a signal. One time stamp serves every
    // entry, so values that arrived together are dated alike.
    void mprisApply(const std::string& name, GVariant* dict, bool all) {
        const double now = steadySeconds();
        bool readPosition = false;
        change(name, [&](Player& p) {
            GVariantIter it;
            g_variant_iter_init(&it, dict);
            const char* key = nullptr;
            GVariant* value = nullptr;
            while (g_variant_iter_next(&it, "{&sv}", &key, &value)) {
                dbus::applyMpris(p, key, value, now);
                g_variant_unref(value);
            }
            if (all) p.ready = true;
            // A reply to GetAll carries the position with the state.
            readPosition = p.positionStale && !all;
            // Cleared in both cases, so a stale mark leads to one read at most. If the player is
            // gone the lambda does not run and readPosition stays false.
            p.positionStale = false;
        });
        if (readPosition) mprisReadPosition(name);
    }

    Player* bySender(const char* sender, bool bluez) {
        for (Player& p : players)
            if (p.bluez == bluez && p.owner == sender) return &p;
        return nullptr;
    }

    // Returns a copy of the id, because a Player pointer would not be valid once the lock is
    // released. Empty when no MPRIS player has this sender, for instance before its owner is
    // known.
    std::string idOfSender(const char* sender) {
        std::lock_guard lock(mutex);
        Player* p = bySender(sender, false);
        return p ? p->shown.id : std::string();
    }

    void mprisChanged(const char* sender, GVariant* args) {
        const char* iface = nullptr;
        GVariant* changed = nullptr;
        GVariantIter* invalidated = nullptr;
        // "&s" borrows from args, while "@a{sv}" gives a new reference and "as" a new iterator;
        // hence the two releases at the end, whether or not the sender was known.
        g_variant_get(args, "(&s@a{sv}as)", &iface, &changed, &invalidated);
        const std::string id = idOfSender(sender);
        const bool anyInvalid = g_variant_iter_n_children(invalidated) > 0;
        if (!id.empty()) {
            mprisApply(id, changed, false);
            // Invalidated properties are named without their values, so everything is read again.
            if (anyInvalid) mprisReadAll(id);
        }
        g_variant_unref(changed);
        g_variant_iter_free(invalidated);
    }

    void mprisSeeked(const char* sender, GVariant* args) {
        const std::string id = idOfSender(sender);
        // The subscription takes this signal from any sender and does not check its arguments, so
        // the type is tested before the 64-bit position is taken out.
        if (id.empty() || !g_variant_is_of_type(args, G_VARIANT_TYPE("(x)"))) return;
        GVariant* at = g_variant_get_child_value(args, 0);
        const double now = steadySeconds();
        change(id, [&](Player& p) { dbus::applyMpris(p, "Position", at, now); });
        g_variant_unref(at);
    }

    void mprisReadPosition(const std::string& name) {
        call(session, name.c_str(), mprisPath, properties, "Get",
             g_variant_new("(ss)", mprisPlayer, "Position"),
             [name](Impl* impl, GVariant* reply, GError*) {
                 if (!reply) return;
                 // Get answers with "(v)": the child is the variant box and the value inside has
                 // to be unwrapped. The time is taken now, when the reply is in, not when it was
                 // asked for.
                 GVariant* boxed = g_variant_get_child_value(reply, 0);
                 GVariant* at = g_variant_get_variant(boxed);
                 const double now = steadySeconds();
                 impl->change(name, [&](Player& p) { dbus::applyMpris(p, "Position", at, now); });
                 g_variant_unref(at);
                 g_variant_unref(boxed);
             });
    }

    // ---- BlueZ on the system bus ----

    void watchBluez() {
        subscribe(
            system, "org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged",
            "/org/freedesktop/DBus", bluezName, G_DBUS_SIGNAL_FLAGS_NONE,
            +[](GDBusConnection*, const char*, const char*, const char*, const char*,
                GVariant* args, gpointer self) {
                const char *name, *from, *to;
                g_variant_get(args, "(&s&s&s)", &name, &from, &to);
                static_cast<Impl*>(self)->bluezOwner(to);
            });
        // No sender is given to the match, so bluezObjects() compares it with bluezOwner_ itself.
        subscribe(
            system, nullptr, "org.freedesktop.DBus.ObjectManager", nullptr, nullptr, nullptr,
            G_DBUS_SIGNAL_FLAGS_NONE,
            +[](GDBusConnection*, const char* sender, const char*, const char*, const char* member,
                GVariant* args,
                gpointer self) { static_cast<Impl*>(self)->bluezObjects(sender, member, args); });
        // The first argument of PropertiesChanged is the interface name, so this lets through
        // player changes and not those of adapters or devices. The path is left open because it is
        // not known beforehand.
        subscribe(
            system, nullptr, properties, "PropertiesChanged", nullptr, bluezPlayer,
            G_DBUS_SIGNAL_FLAGS_NONE,
            +[](GDBusConnection*, const char* sender, const char* path, const char*, const char*,
                GVariant* args,
                gpointer self) { static_cast<Impl*>(self)->bluezChanged(sender, path, args); });
        call(system, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
             "GetNameOwner", g_variant_new("(s)", bluezName),
             [](Impl* impl, GVariant* reply, GError*) {
                 if (!reply) return;
                 const char* owner = nullptr;
                 g_variant_get(reply, "(&s)", &owner);
                 impl->bluezOwner(owner);
             });
    }

    std::string bluezOwner_;

    // Every owner change drops the BlueZ players, since their object paths belong to the daemon
    // that left. The new owner is stored before its objects are asked for, so that signals
    // arriving ahead of the reply pass the sender checks.
    void bluezOwner(const std::string& owner) {
        {
            std::lock_guard lock(mutex);
            std::erase_if(players, [](const Player& p) { return p.bluez; });
            ++changes;
        }
        bluezOwner_ = owner;
        if (owner.empty()) return;
        call(system, bluezName, "/", "org.freedesktop.DBus.ObjectManager", "GetManagedObjects",
             nullptr, [](Impl* impl, GVariant* reply, GError*) {
                 if (!reply) return;
                 GVariant* objects = g_variant_get_child_value(reply, 0);
                 GVariantIter it;
                 g_variant_iter_init(&it, objects);
                 const char* path = nullptr;
                 GVariant* ifaces = nullptr;
                 while (g_variant_iter_next(&it, "{&o@a{sa{sv}}}", &path, &ifaces)) {
                     impl->bluezAdded(path, ifaces);
                     g_variant_unref(ifaces);
                 }
                 g_variant_unref(objects);
             });
    }

    void bluezObjects(const char* sender, const char* member, GVariant* args) {
        if (bluezOwner_ != sender) return;
        if (std::string_view(member) == "InterfacesAdded" &&
            g_variant_is_of_type(args, G_VARIANT_TYPE("(oa{sa{sv}})"))) {
            const char* path = nullptr;
            GVariant* ifaces = nullptr;
            g_variant_get(args, "(&o@a{sa{sv}})", &path, &ifaces);
            bluezAdded(path, ifaces);
            g_variant_unref(ifaces);
        } else if (std::string_view(member) == "InterfacesRemoved" &&
                   g_variant_is_of_type(args, G_VARIANT_TYPE("(oas)"))) {
            const char* path = nullptr;
            GVariantIter* names = nullptr;
            g_variant_get(args, "(&oas)", &path, &names);
            const char* iface = nullptr;
            bool gone = false;
            while (g_variant_iter_next(names, "&s", &iface))
                gone = gone || std::string_view(iface) == bluezPlayer;
            g_variant_iter_free(names);
            // An object can lose another interface and still be a player, so it goes only when the
            // player interface is among those removed.
            if (!gone) return;
            std::lock_guard lock(mutex);
            std::erase_if(players, [&](const Player& p) { return p.bluez && p.shown.id == path; });
            ++changes;
        }
    }

    void bluezAdded(const char* path, GVariant* ifaces) {
        // Null for objects that are not players, such as adapters and devices, which
        // GetManagedObjects lists too.
        GVariant* props = g_variant_lookup_value(ifaces, bluezPlayer, G_VARIANT_TYPE_VARDICT);
        if (!props) return;
        {
            std::lock_guard lock(mutex);
            // An object can be reported both by a signal and by the GetManagedObjects reply. The
            // second report adds no entry and just applies its properties below, after the lock is
            // released, because change() takes it again.
            if (!find(path)) {
                Player fresh;
                fresh.bluez = true;
                fresh.ready = true;
                fresh.owner = bluezOwner_;
                fresh.shown.id = path;
                fresh.shown.name = "Bluetooth";
                // AVRCP says nothing of what the phone allows: it is offered all.
                fresh.shown.canPlayPause = fresh.shown.canGoNext = fresh.shown.canGoPrevious = true;
                fresh.shown.seenSince = ++order;
                players.push_back(std::move(fresh));
            }
        }
        bluezApply(path, props);
        g_variant_unref(props);
    }

    void bluezApply(const std::string& path, GVariant* dict) {
        const double now = steadySeconds();
        change(path, [&](Player& p) {
            GVariantIter it;
            g_variant_iter_init(&it, dict);
            const char* key = nullptr;
            GVariant* value = nullptr;
            while (g_variant_iter_next(&it, "{&sv}", &key, &value)) {
                dbus::applyBluez(p, key, value, now);
                g_variant_unref(value);
            }
        });
    }

    void bluezChanged(const char* sender, const char* path, GVariant* args) {
        // Once the type is confirmed, child 1 is sure to be the dictionary of changed properties.
        if (bluezOwner_ != sender || !g_variant_is_of_type(args, G_VARIANT_TYPE("(sa{sv}as)")))
            return;
        GVariant* changed = g_variant_get_child_value(args, 1);
        bluezApply(path, changed);
        g_variant_unref(changed);
    }

    // ---- controls, from the main thread ----

    void send(const std::string& id, MediaAction action) {
        struct Control {
            Impl* impl;
            std::string id;
            MediaAction action;
        };
        // Queues the control for the bus thread and returns without waiting. Control owns a copy
        // of the id, and the destroy function frees it even if the context goes before the control
        // has run.
        g_main_context_invoke_full(
            context, G_PRIORITY_DEFAULT,
            +[](gpointer data) -> gboolean {
                auto* c = static_cast<Control*>(data);
                c->impl->control(c->id, c->action);
                return G_SOURCE_REMOVE;
            },
            new Control{this, id, action},
            +[](gpointer data) { delete static_cast<Control*>(data); });
    }

    // What is needed is copied under the lock, which is released before the call. A player that
    // left since the control was sent is skipped silently.
    void control(const std::string& id, MediaAction action) {
        bool bluez = false, playing = false;
        {
            std::lock_guard lock(mutex);
            Player* p = find(id);
            if (!p) return;
            bluez = p->bluez;
            playing = p->shown.status == PlaybackStatus::playing;
        }
        // BlueZ's player interface has no toggle, so the last known status picks the method: Pause
        // while playing, otherwise Play. MPRIS players toggle by themselves.
        const char* method = action == MediaAction::next       ? "Next"
                             : action == MediaAction::previous ? "Previous"
                             : bluez                           ? (playing ? "Pause" : "Play")
                                                               : "PlayPause";
        // Holds just a pointer to a string literal, which is still valid when the reply comes.
        // Success is not noted; the new state arrives as a property change.
        auto failed = [method](Impl* impl, GVariant*, GError* error) {
            if (error)
                impl->note(std::string("media: ") + method + " refused (" + error->message + ")");
        };
        if (bluez)
            call(system, bluezName, id.c_str(), bluezPlayer, method, nullptr, failed);
        else
            call(session, id.c_str(), mprisPath, mprisPlayer, method, nullptr, failed);
    }
};

DbusMedia::DbusMedia(Buses buses, Log& log) : impl_(std::make_unique<Impl>()), log_(log) {
    // The environment as it is now, on this thread: the bus thread reads no variable.
    for (auto [address, variable] : {std::pair{&buses.session, "DBUS_SESSION_BUS_ADDRESS"},
                                     std::pair{&buses.system, "DBUS_SYSTEM_BUS_ADDRESS"}})
        if (address->empty())
            if (const char* given = std::getenv(variable)) *address = given;
    // The addresses must be in place before the thread starts, as run() reads them without a lock.
    // The thread's plain pointer stays good because the destructor joins before impl_ is
    // destroyed.
    impl_->buses = std::move(buses);
    impl_->thread = std::thread([impl = impl_.get()] { impl->run(); });
}

DbusMedia::~DbusMedia() {
    // The quit is queued in the context instead of being called from here: g_main_loop_run marks
    // the loop as running when it starts, so a direct quit that came earlier would be lost and
    // join() would wait for ever.
    g_main_context_invoke(
        impl_->context,
        +[](gpointer loop) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
            return G_SOURCE_REMOVE;
        },
        impl_->loop);
    impl_->thread.join();
    // Released after the join, since the thread uses all three up to its end.
    g_object_unref(impl_->cancel);
    g_main_loop_unref(impl_->loop);
    g_main_context_unref(impl_->context);
}

void DbusMedia::poll() {
    Impl& m = *impl_;
    std::vector<std::string> notes;
    {
        std::lock_guard lock(m.mutex);
        // Swapped out so that the log is written after the lock is released and the bus thread
        // does not wait for it.
        notes.swap(m.notes);
        if (m.changes != revision_) {
            revision_ = m.changes;
            players_.clear();
            for (const Impl::Player& p : m.players)
                if (p.ready) players_.push_back(p.shown);
        }
        const double now = steadySeconds();
        // Positions move on at every poll without a change of revision_, so a caller that watches
        // the revision alone does not see them move.
        for (MediaPlayer& shown : players_)
            if (Impl::Player* p = m.find(shown.id)) shown.positionSeconds = p->positionAt(now);
    }
    for (const std::string& line : notes) log_.warning(line);
}

// Unlike poll() it leaves revision_ and players_ alone, and the positions are as stored, not moved
// on to the present.
std::vector<MediaPlayer> DbusMedia::playersNow() {
    std::lock_guard lock(impl_->mutex);
    std::vector<MediaPlayer> out;
    for (const Impl::Player& p : impl_->players)
        if (p.ready) out.push_back(p.shown);
    return out;
}

void DbusMedia::send(const std::string& id, MediaAction action) { impl_->send(id, action); }

}  // namespace cruscotto
