# Run by MAIN's switch "script(1003)": fails, so the runtime shows its error
# box and the screen goes on once it is closed.
raise ArgumentError, "the demo's failing script"
