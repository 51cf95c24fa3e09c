#!/usr/bin/python3
"""Media players the tests start on a private bus (DBUS_SESSION_BUS_ADDRESS).

  media_peers.py bluez           a phone's player as BlueZ exports it over AVRCP: org.bluez with an
                                 object manager and one org.bluez.MediaPlayer1
  media_peers.py mpris NAME      an MPRIS player that cannot go to the next track and counts the
                                 times its position is read

Every method called on them is printed as a line ("call Next", "get Position"), flushed at once.
"""
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

PROPS = "org.freedesktop.DBus.Properties"
BLUEZ_PLAYER = "org.bluez.MediaPlayer1"
PLAYER_PATH = "/org/bluez/hci0/dev_00_11_22_33_44_55/player0"
MPRIS = "org.mpris.MediaPlayer2"
MPRIS_PLAYER = "org.mpris.MediaPlayer2.Player"
TRACKS = [("The Phone Band", "First Song", 215000), ("The Phone Band", "Second Song", 187000)]


def said(line):
    print(line, flush=True)


def track(i):
    artist, title, ms = TRACKS[i % len(TRACKS)]
    return dbus.Dictionary({"Title": title, "Artist": artist, "Duration": dbus.UInt32(ms)},
                           signature="sv")


class BluezPlayer(dbus.service.Object):
    def __init__(self, bus, manager):
        super().__init__(bus, PLAYER_PATH)
        self.manager = manager
        self.index = 0
        self.props = {"Name": "Phone", "Status": "playing", "Track": track(0),
                      "Position": dbus.UInt32(42000)}

    def set(self, **changed):
        self.props.update(changed)
        self.PropertiesChanged(BLUEZ_PLAYER, changed, [])

    @dbus.service.signal(PROPS, signature="sa{sv}as")
    def PropertiesChanged(self, iface, changed, invalidated):
        pass

    @dbus.service.method(PROPS, in_signature="s", out_signature="a{sv}")
    def GetAll(self, iface):
        return self.props

    @dbus.service.method(BLUEZ_PLAYER)
    def Play(self):
        said("call Play")
        self.set(Status="playing")

    @dbus.service.method(BLUEZ_PLAYER)
    def Pause(self):
        said("call Pause")
        self.set(Status="paused")

    @dbus.service.method(BLUEZ_PLAYER)
    def Next(self):
        said("call Next")
        self.index += 1
        self.set(Track=track(self.index), Position=dbus.UInt32(0))

    @dbus.service.method(BLUEZ_PLAYER)
    def Previous(self):
        said("call Previous")
        self.index -= 1
        self.set(Track=track(self.index), Position=dbus.UInt32(0))

    # The phone goes out of range: the player object goes, BlueZ stays.
    @dbus.service.method("org.cruscotto.Test")
    def Remove(self):
        said("call Remove")
        self.manager.InterfacesRemoved(PLAYER_PATH, [BLUEZ_PLAYER])
        self.remove_from_connection()


class Manager(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/")
        self.player = BluezPlayer(bus, self)

    @dbus.service.method("org.freedesktop.DBus.ObjectManager", out_signature="a{oa{sa{sv}}}")
    def GetManagedObjects(self):
        return {PLAYER_PATH: {BLUEZ_PLAYER: self.player.props}}

    @dbus.service.signal("org.freedesktop.DBus.ObjectManager", signature="oas")
    def InterfacesRemoved(self, path, ifaces):
        pass


class MprisPlayer(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/mpris/MediaPlayer2")
        self.props = {
            MPRIS: {"Identity": "Test Player", "CanQuit": False, "CanRaise": False},
            MPRIS_PLAYER: {
                "PlaybackStatus": "Playing", "Rate": 1.0, "Position": dbus.Int64(5000000),
                "Metadata": dbus.Dictionary({"xesam:title": "Test Title",
                                             "xesam:artist": dbus.Array(["Test Artist"], "s"),
                                             "mpris:length": dbus.Int64(120000000)},
                                            signature="sv"),
                "CanControl": True, "CanPlay": True, "CanPause": True, "CanGoNext": False,
                "CanGoPrevious": True,
            },
        }

    @dbus.service.method(PROPS, in_signature="ss", out_signature="v")
    def Get(self, iface, name):
        said("get " + name)
        return self.props[iface][name]

    @dbus.service.method(PROPS, in_signature="s", out_signature="a{sv}")
    def GetAll(self, iface):
        return self.props.get(iface, {})

    @dbus.service.signal(PROPS, signature="sa{sv}as")
    def PropertiesChanged(self, iface, changed, invalidated):
        pass

    @dbus.service.method(MPRIS_PLAYER)
    def PlayPause(self):
        said("call PlayPause")
        p = self.props[MPRIS_PLAYER]
        p["PlaybackStatus"] = "Paused" if p["PlaybackStatus"] == "Playing" else "Playing"
        self.PropertiesChanged(MPRIS_PLAYER, {"PlaybackStatus": p["PlaybackStatus"]}, [])

    @dbus.service.method(MPRIS_PLAYER)
    def Next(self):
        said("call Next")

    @dbus.service.method(MPRIS_PLAYER)
    def Previous(self):
        said("call Previous")


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    if sys.argv[1] == "bluez":
        keep = Manager(bus)
        name = dbus.service.BusName("org.bluez", bus)
    else:
        keep = MprisPlayer(bus)
        name = dbus.service.BusName("org.mpris.MediaPlayer2." + sys.argv[2], bus)
    said("ready")
    GLib.MainLoop().run()
    del keep, name


if __name__ == "__main__":
    main()
