-- wrk: POST one claim to /v1/price; each thread stops after its share of REQUESTS, so a run is
-- bounded in count as well as by -d.
local body_file = os.getenv("BODY") or "one-claim.json"
local total = tonumber(os.getenv("REQUESTS") or "0")
local threads_count = tonumber(os.getenv("THREADS") or "8")

local f = assert(io.open(body_file, "rb"))
wrk.method = "POST"
wrk.body = f:read("*a")
f:close()
wrk.headers["Content-Type"] = "application/json"

local answered = 0
local per_thread = total > 0 and math.ceil(total / threads_count) or 0

function response(status, headers, body)
  answered = answered + 1
  if status ~= 200 then
    io.stderr:write("status " .. status .. "\n")
  end
  if per_thread > 0 and answered >= per_thread then
    wrk.thread:stop()
  end
end
