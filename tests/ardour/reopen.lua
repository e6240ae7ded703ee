-- Ardour headless, second half of the round trip: reopen the saved session and read the parameters.
local dir = os.getenv ("Q58_SESSION_DIR")
AudioEngine:set_backend ("None (Dummy)", "", "")
local session = load_session (dir, "roundtrip")
assert (session, "could not reopen the session")
local plugin = session:route_by_name ("Master Bus"):nth_plugin (0)
assert (not plugin:isnil (), "the plug-in did not come back")
-- Normalised values set before saving: Grip 80, Ceiling -18 dB, Trim +1.5 dB.
local settings = { [2] = 0.8, [5] = 0.25, [6] = 0.625 }
for index, value in pairs (settings) do
  local got = ARDOUR.LuaAPI.get_processor_param (plugin, index, true)
  print ("parameter " .. index .. ": " .. got)
  assert (math.abs (got - value) < 1e-4, "parameter " .. index .. " came back as " .. got)
end
-- Saved again under another name, so the state the module gives after its restore can be read.
session:save_state ("reopened")
-- The script's references to Ardour's objects go first: collected after the session, a track
-- would unregister its ports from an engine that is already gone and crash the interpreter.
plugin = nil
collectgarbage ()
close_session ()
print ("ardour script: ok")
