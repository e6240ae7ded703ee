-- Ardour headless, first run of the export test: a stereo track holding a region as long as the
-- programme, the module on the master bus with a few settings, saved. Blocks of 512 at 48 kHz.
local dir = os.getenv ("Q58_SESSION_DIR")
local work = os.getenv ("Q58_WORK_DIR")
local length = tonumber (io.open (work .. "/programme.length"):read ("l"))
assert (length and length > 0, "no programme length")

local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
assert (backend:set_sample_rate (48000) == 0 and backend:set_buffer_size (512) == 0, "backend set-up")
local session = create_session (dir, "render", 48000)
assert (session, "no session")
assert (session:get_block_size () == 512, "block size " .. session:get_block_size ())

-- Ardour's Lua has no file import, so a bounce of the empty track makes the region and its two
-- mono source files (the form an import copies a file into); the next step fills them.
local track = session:new_audio_track (2, 2, nil, 1, "Programme", ARDOUR.PresentationInfo.max_order,
                                       ARDOUR.TrackMode.Normal, true):front ()
local region = track:bounce_range (0, length, ARDOUR.InterThreadInfo (), ARDOUR.LuaAPI.nil_proc (), false,
                                   "programme")
assert (not region:isnil () and region:length ():samples () == length, "bounce")
-- No fades at the region's ends: the offline host applies none.
region:to_audioregion ():set_fade_in_active (false)
region:to_audioregion ():set_fade_out_active (false)
track:playlist ():add_region (region, Temporal.timepos_t (0), 1, false)
assert (track:playlist ():n_regions () == 1, "the region is not on the track")

local processor = ARDOUR.LuaAPI.new_plugin (session, "Q58 Dravo", ARDOUR.PluginType.VST3, "")
assert (not processor:isnil (), "Ardour could not instantiate Q58 Dravo")
assert (session:master_out ():add_processor_by_index (processor, 0, nil, true) == 0, "could not add the plug-in")

-- Normalised values: Gain +6 dB, Grip 5, Ceiling -3 dB, Trim -1.5 dB (the offline render uses the same).
local settings = { [0] = 0.75, [2] = 0.05, [5] = 0.875, [6] = 0.375 }
for index, value in pairs (settings) do
  assert (ARDOUR.LuaAPI.set_processor_param (processor, index, value), "could not set parameter " .. index)
end
session:save_state ("")
-- The script's references to Ardour's objects go first: collected after the session, a track
-- would unregister its ports from an engine that is already gone and crash the interpreter.
track, region, processor = nil, nil, nil
collectgarbage ()
close_session ()
print ("ardour script: ok")
