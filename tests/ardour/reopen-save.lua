-- Ardour headless: reopen the round-trip session and save it again under the name "reopened", so the
-- state the module gives after its restore can be read from the file.
local dir = os.getenv ("Q58_SESSION_DIR")
AudioEngine:set_backend ("None (Dummy)", "", "")
local session = load_session (dir, "roundtrip")
assert (session, "could not reopen the session")
local plugin = session:route_by_name ("Master Bus"):nth_plugin (0)
assert (not plugin:isnil (), "the plug-in did not come back")
session:save_state ("reopened")
plugin = nil
collectgarbage ()
close_session ()
print ("ardour script: ok")
