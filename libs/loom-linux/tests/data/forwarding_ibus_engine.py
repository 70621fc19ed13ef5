#!/usr/bin/python3
# An IBus engine for the typing tests, registered with the daemon of this
# display as "forwarding" and ending with it: an apostrophe is composed (its
# preedit shown), and the next key commits it; every other key it takes and
# hands back to the program (ForwardKeyEvent), as engines do with keys they
# have no use for. Needs the Python bindings the ibus package depends on
# (python3-gi, gir1.2-ibus-1.0).
import sys

import gi

gi.require_version("IBus", "1.0")
from gi.repository import GLib, GObject, IBus  # noqa: E402


class ForwardingEngine(IBus.Engine):
    __gtype_name__ = "ForwardingEngine"

    def __init__(self):
        super().__init__()
        self.composing = False

    def do_process_key_event(self, keyval, keycode, state):
        if state & IBus.ModifierType.RELEASE_MASK:
            return False
        if keyval == IBus.KEY_apostrophe and not self.composing:
            self.composing = True
            self.update_preedit_text(IBus.Text.new_from_string("'"), 1, True)
            return True
        if self.composing:
            self.composing = False
            self.update_preedit_text(IBus.Text.new_from_string(""), 0, False)
            self.commit_text(IBus.Text.new_from_string("'"))
        self.forward_key_event(keyval, keycode, state)
        return True

    def do_reset(self):
        self.composing = False

    def do_focus_out(self):
        self.composing = False


def main():
    IBus.init()
    bus = IBus.Bus()
    if not bus.is_connected():
        sys.exit("no IBus daemon for this display")
    loop = GLib.MainLoop()
    bus.connect("disconnected", lambda _bus: loop.quit())
    factory = IBus.Factory.new(bus.get_connection())
    factory.add_engine("forwarding", GObject.type_from_name("ForwardingEngine"))
    component = IBus.Component.new("org.quorvel.tests.forwarding", "typing tests", "1.0", "MIT", "tests", "", "",
                                   "forwarding")
    component.add_engine(IBus.EngineDesc.new("forwarding", "Forwarding", "hands keys back", "en", "MIT", "tests", "",
                                             "us"))
    bus.register_component(component)
    loop.run()


main()
