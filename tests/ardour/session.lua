-- Ardour's headless session host drives the VST3 bundle. Two phases, run by session.sh:
--   create: load the plug-in on a stereo track, check its parameters and latency, set Width, let the engine
--           run, save;
--   reload: open the saved session and find Width restored.
-- Usage: ardour7-lua session.lua <session folder> create|reload
local dir = assert(arg[1], "session folder expected")
local phase = assert(arg[2], "phase expected")
local name = "spanwright"

local function fail(msg) error("FAIL: " .. msg) end
local function near(a, b, eps) return math.abs(a - b) <= (eps or 1e-6) end

-- Expected host view of the parameter table: plain ranges and defaults, toggles for the switches.
local expected = {
  { "Width", 0, 200, 100, false },
  { "Correlation Limiter", 0, 1, 0, true },
  { "Bypass", 0, 1, 0, true },
  { "Speed", 0, 1, 0.5, false },
  { "Frequency", 30, 300, 90, false },
  { "BassMono", 0, 1, 0, true },
  { "GainTrim", -5, 5, 0, false },
}

local function find_plugin(route)
  local i = 0
  while true do
    local p = route:nth_plugin(i)
    if p:isnil() then return nil end
    if p:display_name() == "Spanwright2" then return p end
    i = i + 1
  end
end

local function param_index(plug, label)
  for i = 0, plug:parameter_count() - 1 do
    if plug:parameter_label(i) == label then return i end
  end
  return nil
end

if phase == "create" then
  local s = create_session(dir, name, 48000)
  if not s then fail("could not create a session") end

  local tl = Session:new_audio_track(2, 2, nil, 1, "Wide", -1, ARDOUR.TrackMode.Normal, true)
  local track = tl:front()
  local proc = ARDOUR.LuaAPI.new_plugin(Session, "Spanwright2", ARDOUR.PluginType.VST3, "")
  if proc:isnil() then fail("Ardour does not offer Spanwright2") end
  track:add_processor_by_index(proc, 0, nil, true)

  local plug = proc:to_insert():plugin(0)
  print("PLUGIN", plug:name(), plug:maker(), plug:unique_id())
  if plug:name() ~= "Spanwright2" then fail("name " .. plug:name()) end
  if plug:maker() ~= "Ombrelune" then fail("maker " .. plug:maker()) end

  -- The parameters in table order, with the plug-in's ranges and defaults; the host's own bypass follows.
  for i = 0, plug:parameter_count() - 1 do
    local _, t = plug:get_parameter_descriptor(i, ARDOUR.ParameterDescriptor())
    local d = t[2]
    print(string.format("PARAM %d '%s' lower=%g upper=%g default=%g toggled=%s", i, plug:parameter_label(i),
                        d.lower, d.upper, d.normal, tostring(d.toggled)))
  end
  for k, e in ipairs(expected) do
    local i = k - 1
    local _, t = plug:get_parameter_descriptor(i, ARDOUR.ParameterDescriptor())
    local d = t[2]
    if plug:parameter_label(i) ~= e[1] then fail("parameter " .. i .. " is " .. plug:parameter_label(i)) end
    if not near(d.lower, e[2], 1e-4) or not near(d.upper, e[3], 1e-4) or not near(d.normal, e[4], 1e-4) then
      fail(string.format("%s range %g..%g default %g", e[1], d.lower, d.upper, d.normal))
    end
    if d.toggled ~= e[5] then fail(e[1] .. " toggled " .. tostring(d.toggled)) end
  end
  if plug:parameter_count() ~= #expected + 1 or plug:parameter_label(#expected) ~= "Bypass" then
    fail("the host bypass should follow the seven parameters, and the program change should not be listed")
  end

  local latency = proc:signal_latency()
  print("LATENCY", latency)
  if latency ~= 500 then fail("latency " .. tostring(latency) .. " at 48 kHz") end

  -- The factory preset list reaches the host: "Default" is offered and loads, and the plug-in goes on
  -- with its defaults (checked in the snapshot saved here).
  local preset = plug:preset_by_label("Default")
  if not preset or preset.label ~= "Default" then fail("preset Default not offered") end
  if not plug:load_preset(preset) then fail("preset Default not loaded") end
  ARDOUR.LuaAPI.usleep(200000)
  Session:save_state("preset", false, false, false, false, false)
  print("PRESET LOADED")

  local width = param_index(plug, "Width")
  ARDOUR.LuaAPI.set_processor_param(proc, width, 150)
  ARDOUR.LuaAPI.usleep(1000000)  -- let the engine deliver the change to the processor
  print("WIDTH SET", ARDOUR.LuaAPI.get_processor_param(proc, width))

  Session:save_state("", false, false, false, false, false)
  plug = nil; proc = nil; track = nil; tl = nil
  collectgarbage()
  close_session()
  print("SAVED")
elseif phase == "reload" then
  local s = load_session(dir, name)
  if not s then fail("could not reload the session") end
  local route = Session:route_by_name("Wide")
  if route:isnil() then fail("track lost") end
  local proc = find_plugin(route)
  if not proc then fail("plug-in lost on reload") end
  local restored = ARDOUR.LuaAPI.get_processor_param(proc, param_index(proc:to_insert():plugin(0), "Width"))
  print("WIDTH RESTORED", restored)
  if not near(restored, 150, 1e-3) then fail("Width restored as " .. tostring(restored)) end
  proc = nil; route = nil
  collectgarbage()
  close_session()
  print("RESTORED")
else
  fail("unknown phase " .. phase)
end
