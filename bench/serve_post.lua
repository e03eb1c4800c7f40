-- wrk: POST one claim (the JSON file named by BODY) to /v1/price; a status other than 200 is
-- written to standard error.
local body_file = os.getenv("BODY") or "one-claim.json"

local f = assert(io.open(body_file, "rb"))
wrk.method = "POST"
wrk.body = f:read("*a")
f:close()
wrk.headers["Content-Type"] = "application/json"

function response(status, headers, body)
  if status ~= 200 then
    io.stderr:write("status " .. status .. "\n")
  end
end
