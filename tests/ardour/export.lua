-- Ardour headless, second run of the export test: reopen the session at 48 kHz in blocks of 512,
-- check the settings came back, and export the master bus over the programme to a float WAV.
local dir = os.getenv ("Q58_SESSION_DIR")
local length = tonumber (io.open (os.getenv ("Q58_WORK_DIR") .. "/programme.length"):read ("l"))

local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
assert (backend:set_sample_rate (48000) == 0 and backend:set_buffer_size (512) == 0, "backend set-up")
local session = load_session (dir, "render")
assert (session, "could not reopen the session")
assert (session:get_block_size () == 512, "block size " .. session:get_block_size ())
assert (session:nominal_sample_rate () == 48000, "sample rate")

local plugin = session:master_out ():nth_plugin (0)
assert (not plugin:isnil (), "the plug-in did not come back")
local settings = { [0] = 0.75, [2] = 0.05, [5] = 0.875, [6] = 0.375 }
for index, value in pairs (settings) do
  local got = ARDOUR.LuaAPI.get_processor_param (plugin, index, true)
  assert (math.abs (got - value) < 1e-4, "parameter " .. index .. " came back as " .. got)
end
print ("plug-in latency: " .. plugin:signal_latency () .. " samples, master bus: " .. session:master_out ():signal_latency ())

-- A fixed pre-roll of silence before the export (Q58_EXPORT_PREROLL seconds) lets the module's slow
-- states settle whatever ran before; the offline render feeds the same.
ARDOUR.config ():set_export_preroll (tonumber (os.getenv ("Q58_EXPORT_PREROLL")))
local export = session:simple_export ()
assert (export:set_preset ("3f1c7a52-9d4e-4b8a-a6f0-58d0e1c2a002"), "no float WAV export preset")
export:set_folder (dir .. "/export")
export:set_name ("ardour-export")
export:set_range (0, length)
assert (export:check_outputs (), "nothing to export")
assert (export:run_export (), "the export failed")
-- The script's references to Ardour's objects go first: collected after the session, a track
-- would unregister its ports from an engine that is already gone and crash the interpreter.
plugin, export = nil, nil
collectgarbage ()
close_session ()
print ("ardour script: ok")
