-- Ardour headless: instantiate the module on a stereo track and read back its parameters.
-- Arguments come through the environment: Q58_SESSION_DIR.
local dir = os.getenv ("Q58_SESSION_DIR")
AudioEngine:set_backend ("None (Dummy)", "", "")
local session = create_session (dir, "smoke", 48000)
assert (session, "no session")

local tracks = session:new_audio_track (2, 2, nil, 1, "Master Bus", ARDOUR.PresentationInfo.max_order,
                                        ARDOUR.TrackMode.Normal, true)
local track = tracks:front ()
local processor = ARDOUR.LuaAPI.new_plugin (session, "Q58 Dravo", ARDOUR.PluginType.VST3, "")
assert (not processor:isnil (), "Ardour could not instantiate Q58 Dravo")
assert (track:add_processor_by_index (processor, 0, nil, true) == 0, "could not add the plug-in to the track")

local plugin = processor:to_plugininsert ():plugin (0)
print ("name: " .. plugin:name ())
print ("maker: " .. plugin:maker ())
local expected = { "Gain", "Composure", "Grip", "Energy", "Foresight", "Ceiling", "Trim", "Bypass", "Match",
                   "Gain Reduction" }
local names = {}
for i = 0, plugin:parameter_count () - 1 do
  if plugin:parameter_is_control (i) then
    names[#names + 1] = plugin:parameter_label (i)
    print ("parameter: " .. plugin:parameter_label (i) .. (plugin:parameter_is_input (i) and "" or " (output)"))
  end
end
assert (#names == #expected, "expected 10 parameters, got " .. #names)
for i, name in ipairs (expected) do
  assert (names[i] == name, "parameter " .. i .. " is '" .. tostring (names[i]) .. "', expected '" .. name .. "'")
end
assert (plugin:name () == "Q58 Dravo", "name")
assert (plugin:maker () == "Fennoq Trevane", "maker")

session:save_state ("")
-- The script's references to Ardour's objects go first: collected after the session, a track
-- would unregister its ports from an engine that is already gone and crash the interpreter.
tracks, track, processor, plugin = nil, nil, nil, nil
collectgarbage ()
close_session ()
print ("ardour script: ok")
