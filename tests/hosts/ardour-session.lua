-- Drives Ardour 7 without its window (ardour7-lua, "None (Dummy)" backend) for
-- tests/hosts/ardour-check.sh. One session step per process: Ardour 7.3 may crash on a
-- second export in the same process. Each step ends by printing "step complete".
--
--   create DIR NAME                          a 48 kHz session with one stereo track, "Track", into the master bus
--   setup DIR NAME FORMAT ID=VALUE...        inserts the plug-in (lv2 or vst3) on the track, sets it, saves
--   read DIR NAME vst3                       reopens the session and prints what the host's controls of the
--                                            plug-in read a moment later ("control ID VALUE", in the
--                                            parameters' own units)
--   preset DIR NAME vst3 LABEL               reopens the session, chooses the plug-in's preset of that name from the
--                                            host's list and prints what the host's controls read a moment later
--                                            (read and preset are for the VST3: Ardour 7 never updates its
--                                            controls of an LV2's properties from the plug-in)
--   export DIR NAME FORMAT FOLDER PRESET     reopens the session and exports its range with the export preset
--                                            of that ID

-- Lines written to standard output may be lost when Ardour ends; standard error is not buffered.
function print (...)
    local parts = {}
    for i = 1, select ("#", ...) do parts[#parts + 1] = tostring (select (i, ...)) end
    io.stderr:write (table.concat (parts, " ") .. "\n")
end

local lv2Uri = "https://quorinaudio.com/plugins/norvane"

-- The parameters in the plug-in's order (a VST3 host's indices), with their ranges: a VST3 host
-- sets and reads them normalised.
local parameters = {
    { "inputGain", -12, 12 }, { "outputGain", -12, 12 }, { "mix", 0, 100 }, { "warmth", 0, 100 },
    { "character", -100, 100 }, { "transientSoftness", -100, 100 }, { "attackSmooth", 0, 100 },
    { "spectralTilt", -100, 100 }, { "presence", -9.6, 9.6 }, { "cohesion", 0, 100 },
    { "stereoFocus", -100, 100 }, { "oversampling", 0, 2 },
}

-- Each parameter's control in the host, with conversions between its value and the parameter's.
local function controlsOf (processor, format)
    local automatable = processor:to_insert ():to_automatable ()
    local controls = {}

    if format == "lv2" then
        -- Patch properties, in the parameters' own units, named after their URIs.
        for parameter in automatable:all_automatable_params ():iter () do
            local control = automatable:automation_control (parameter, false)
            local id = control:name ():match ("^property%-" .. lv2Uri:gsub ("%p", "%%%0") .. ":(%w+)$")
            if id then
                controls[id] = { control = control, toHost = function (v) return v end, fromHost = function (v) return v end }
            end
        end
    else
        for index, spec in ipairs (parameters) do
            local parameter = Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, index - 1)
            local low, high = spec[2], spec[3]
            controls[spec[1]] = { control = automatable:automation_control (parameter, false),
                                  toHost = function (v) return (v - low) / (high - low) end,
                                  fromHost = function (v) return low + v * (high - low) end }
        end
    end

    for _, spec in ipairs (parameters) do
        assert (controls[spec[1]] and not controls[spec[1]].control:isnil (), "the host has no control for " .. spec[1])
    end
    return controls
end

local function startEngine ()
    assert (AudioEngine:set_backend ("None (Dummy)", "", ""), "no dummy backend")
end

local function newPlugin (format)
    if format == "lv2" then
        return ARDOUR.LuaAPI.new_plugin (Session, lv2Uri, ARDOUR.PluginType.LV2, "")
    end
    return ARDOUR.LuaAPI.new_plugin (Session, "Norvane", ARDOUR.PluginType.VST3, "")
end

local function save ()
    assert (Session:save_state ("", false, false, false, false, false) == 0, "cannot save the session")
end

local function track ()
    local route = Session:route_by_name ("Track")
    assert (not route:isnil (), "the session has no track \"Track\"")
    return route
end

local command, dir, name = arg[1], arg[2], arg[3]
startEngine ()

if command == "create" then
    assert (create_session (dir, name, 48000), "cannot create the session")
    local tracks = Session:new_audio_track (2, 2, nil, 1, "Track", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
    local outputs, master = tracks:front ():output (), Session:master_out ():input ()
    for channel = 0, 1 do
        assert (outputs:audio (channel):connect (master:audio (channel):name ()) == 0, "cannot connect the track to the master bus")
    end
    save ()
elseif command == "setup" then
    local format = arg[4]
    assert (load_session (dir, name), "cannot load the session")
    local processor = newPlugin (format)
    assert (not processor:isnil (), "Ardour does not find the " .. format .. " plug-in")
    assert (track ():add_processor_by_index (processor, 0, nil, true) == 0, "cannot insert the plug-in")
    local controls = controlsOf (processor, format)
    for i = 5, #arg do
        local id, value = arg[i]:match ("^(%w+)=(.+)$")
        local entry = assert (controls[id], "no parameter " .. tostring (id))
        entry.control:set_value (entry.toHost (tonumber (value)), PBD.GroupControlDisposition.NoGroup)
    end
    ARDOUR.LuaAPI.usleep (200000)
    save ()
elseif command == "read" or command == "preset" then
    local format, label = arg[4], arg[5]
    assert (load_session (dir, name), "cannot load the session")
    local processor = track ():nth_plugin (0)
    assert (not processor:isnil (), "the reopened session has no plug-in")
    if command == "preset" then
        local plugin = processor:to_insert ():plugin (0)
        local preset = plugin:preset_by_label (label)
        assert (preset and preset.valid, "the host lists no preset " .. label)
        assert (plugin:load_preset (preset), "the host cannot load the preset " .. label)
    end
    -- What a user sees a moment later.
    ARDOUR.LuaAPI.usleep (1500000)
    local controls = controlsOf (processor, format)
    for _, spec in ipairs (parameters) do
        local entry = controls[spec[1]]
        print (string.format ("control %s %.6g", spec[1], entry.fromHost (entry.control:get_value ())))
    end
elseif command == "export" then
    local folder, preset = arg[5], arg[6]
    assert (load_session (dir, name), "cannot load the session")
    local export = Session:simple_export ()
    assert (export:set_preset (preset), "no export preset " .. preset)
    export:set_folder (folder)
    export:set_name ("export")
    local range = Session:locations ():session_range_location ()
    export:set_range (range:start ():samples (), range:_end ():samples ())
    assert (export:check_outputs (), "nothing to export")
    assert (export:run_export (), "the export failed")
else
    error ("unknown command " .. tostring (command))
end

-- Ardour 7.3 sometimes corrupts its heap in an export, with or without a plug-in, and crashes
-- later, often while closing the session: the step has done its work once this is written.
print ("step complete")
close_session ()
