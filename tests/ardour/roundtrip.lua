-- Ardour headless, first half of the round trip: set parameters and save the session.
local dir = os.getenv ("Q58_SESSION_DIR")
AudioEngine:set_backend ("None (Dummy)", "", "")
local session = create_session (dir, "roundtrip", 48000)
assert (session, "no session")
local tracks = session:new_audio_track (2, 2, nil, 1, "Master Bus", ARDOUR.PresentationInfo.max_order,
                                        ARDOUR.TrackMode.Normal, true)
local processor = ARDOUR.LuaAPI.new_plugin (session, "Q58 Dravo", ARDOUR.PluginType.VST3, "")
assert (not processor:isnil (), "Ardour could not instantiate Q58 Dravo")
tracks:front ():add_processor_by_index (processor, 0, nil, true)

-- Normalised values: Grip 80, Ceiling -18 dB, Trim +1.5 dB.
local settings = { [2] = 0.8, [5] = 0.25, [6] = 0.625 }
for index, value in pairs (settings) do
  assert (ARDOUR.LuaAPI.set_processor_param (processor, index, value), "could not set parameter " .. index)
end
session:save_state ("")
-- The script's references to Ardour's objects go first: collected after the session, a track
-- would unregister its ports from an engine that is already gone and crash the interpreter.
tracks, processor = nil, nil
collectgarbage ()
close_session ()
print ("ardour script: ok")
