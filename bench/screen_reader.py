#!/usr/bin/python3
# Stands for a screen reader on the accessibility bus: registers for the
# events a screen reader such as Orca listens to, reads the name of whatever
# changes, and says "listening" once it is registered. Runs until killed.
import sys

import pyatspi

heard = 0


def hear(event):
    global heard
    heard += 1
    try:
        event.source.name  # as a screen reader reads what changed
    except Exception:
        pass


pyatspi.Registry.registerEventListener(
    hear,
    "object:property-change:accessible-name",
    "object:text-changed",
    "object:state-changed",
    "object:children-changed",
    "window:activate",
    "focus:",
)
print("listening", flush=True)
pyatspi.Registry.start()
