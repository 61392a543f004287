-- Neovim's own client drives q7ls on the sample program (main.q7 uses std
-- and the module shapes.q7) and checks the answer of every feature.
-- Run by nvim_features.sh: nvim --headless --clean -u nvim_features.lua main.q7
local server = assert(os.getenv('Q7LS'), 'Q7LS names the server')
local failures = {}

local function check(ok, what)
  if not ok then table.insert(failures, what) end
  return ok
end

local function finish()
  for _, client in pairs(vim.lsp.get_active_clients()) do client.stop(true) end
  if #failures == 0 then
    vim.cmd('qa!')
  else
    io.stderr:write(table.concat(failures, '\n') .. '\n')
    vim.cmd('cquit 1')
  end
end

-- The first place of text in the buffer, 0-based as the protocol counts.
local function find(text, after_line)
  local lines = vim.api.nvim_buf_get_lines(0, 0, -1, false)
  for i = (after_line or 0) + 1, #lines do
    local col = lines[i]:find(text, 1, true)
    if col then return i - 1, col - 1 end
  end
  error('not in the buffer: ' .. text)
end

local function request(method, line, character, extra)
  local params = {textDocument = {uri = vim.uri_from_bufnr(0)}, position = {line = line, character = character}}
  for k, v in pairs(extra or {}) do params[k] = v end
  local replies = vim.lsp.buf_request_sync(0, method, params, 5000)
  for _, reply in pairs(replies or {}) do
    check(reply.error == nil, method .. ' failed: ' .. vim.inspect(reply.error))
    return reply.result
  end
  check(false, method .. ' got no reply')
end

local function hover_text(text, after_line)
  local line, col = find(text, after_line)
  local result = request('textDocument/hover', line, col)
  return result and result.contents and result.contents.value or ''
end

local function has(haystack, needle, what)
  return check(haystack:find(needle, 1, true) ~= nil, what .. ': no "' .. needle .. '" in ' .. vim.inspect(haystack))
end

local function messages()
  local list = {}
  for _, d in ipairs(vim.diagnostic.get(0)) do table.insert(list, d.message) end
  return list
end

local function wait_for(predicate)
  return vim.wait(10000, predicate, 20)
end

local function diagnostics_as_typed()
  check(wait_for(function() return vim.b.q7_published end), 'no diagnostics published on open')
  check(#vim.diagnostic.get(0) == 0, 'the sample has diagnostics: ' .. vim.inspect(messages()))
  -- An unknown name typed into main: an error at the name, then gone again.
  local line = find('putn(total)')
  vim.api.nvim_buf_set_lines(0, line, line, false, {'  putn(undefinedname);'})
  local seen = wait_for(function()
    local d = vim.diagnostic.get(0)
    return #d == 1 and d[1].message:find('unknown identifier undefinedname', 1, true) ~= nil
  end)
  if check(seen, 'no error for a name typed: ' .. vim.inspect(messages())) then
    local d = vim.diagnostic.get(0)[1]
    check(d.lnum == line and d.col == 7 and d.severity == vim.diagnostic.severity.ERROR,
          'the error is not at the name: ' .. vim.inspect(d))
  end
  vim.api.nvim_buf_set_lines(0, line, line + 1, false, {})
  check(wait_for(function() return #vim.diagnostic.get(0) == 0 end), 'the error stays after the fix')
end

local function hovers()
  local putn = hover_text('putn(total)')
  has(putn, 'std', 'hover on a std routine names its library')
  has(putn, 'writes n as a signed decimal number', 'hover on a std routine shows its contract')
  local area = hover_text('area(3')
  has(area, 'the area of a w by h rectangle', 'hover on a subroutine shows its comment')
  has(area, 'unit <1>', 'hover on a subroutine shows a default')
  has(area, 'priority 2', 'hover on a subroutine shows its priority')
  has(hover_text('total :='), 'variable', 'hover on a variable')
  has(hover_text('sides)'), '4', 'hover on a constant shows its token')
  has(hover_text('RET'), 'RET', 'hover on a keyword')
end

local function definitions()
  local line, col = find('perimeter(3')
  local result = request('textDocument/definition', line, col)
  local target = result and (result[1] or result)
  if check(target and target.uri, 'no definition of perimeter') then
    check(target.uri:match('shapes%.q7$') and target.range.start.line == 4,
          'perimeter is defined in shapes.q7 line 5: ' .. vim.inspect(target))
  end
  line, col = find('putn(total)')
  result = request('textDocument/definition', line, col)
  target = result and (result[1] or result)
  if check(target and target.uri, 'no definition of putn') then
    check(target.uri:match('std%.q7$') ~= nil, 'putn is defined in std.q7: ' .. vim.inspect(target))
    local lines = vim.fn.readfile(vim.uri_to_fname(target.uri))
    has(lines[target.range.start.line + 1] or '', 'putn', 'the definition of putn is on its line')
  end
end

local function references()
  local line, col = find('SUB area')
  local result = request('textDocument/references', line, col + 4, {context = {includeDeclaration = true}}) or {}
  check(#result == 2, 'area has its definition and one use: ' .. vim.inspect(result))
  line, col = find('perimeter(3')
  result = request('textDocument/references', line, col, {context = {includeDeclaration = true}}) or {}
  local files = {}
  for _, location in ipairs(result) do files[location.uri:match('[^/]*$')] = true end
  check(files['main.q7'] and files['shapes.q7'], 'perimeter is used in main.q7, defined in shapes.q7: ' .. vim.inspect(result))
end

local function labels(result)
  local found = {}
  for _, item in ipairs(result and (result.items or result) or {}) do found[item.label] = item end
  return found
end

local function completions()
  -- Inside area: its parameters, the globals, keywords, std's routines.
  local line = find('w * h * unit')
  local items = labels(request('textDocument/completion', line, 2))
  for _, name in ipairs({'unit', 'w', 'total', 'sides', 'main', 'WHILE', 'putn'}) do
    check(items[name] ~= nil, 'completion inside area lacks ' .. name)
  end
  local putn = items['putn']
  if putn then
    local doc = type(putn.documentation) == 'table' and putn.documentation.value or putn.documentation or ''
    has(doc, 'signed decimal number', 'completion of putn carries its contract')
  end
  -- Outside area its parameters are not in scope.
  line = find('putn(total)')
  items = labels(request('textDocument/completion', line, 2))
  check(items['unit'] == nil and items['area'] ~= nil, 'completion in main: no unit, but area')
end

local function signature()
  local line, col = find('area(3, sides)')
  local result = request('textDocument/signatureHelp', line, col + #'area(3, ')
  if check(result and result.signatures and result.signatures[1], 'no signature help in area(') then
    local sig = result.signatures[1]
    has(sig.label, 'area', 'the signature names the subroutine')
    check(#sig.parameters == 2, 'area takes two arguments: ' .. vim.inspect(sig))
    check((result.activeParameter or sig.activeParameter) == 1, 'the second argument is active: ' .. vim.inspect(result))
  end
end

local function outline()
  local result = request('textDocument/documentSymbol', 0, 0) or {}
  local kinds = {}
  for _, symbol in ipairs(result) do kinds[symbol.name] = symbol.kind end
  local protocol = vim.lsp.protocol.SymbolKind
  check(kinds['area'] == protocol.Function and kinds['main'] == protocol.Function, 'outline: subroutines ' .. vim.inspect(kinds))
  check(kinds['total'] == protocol.Variable, 'outline: the variable ' .. vim.inspect(kinds))
  check(kinds['sides'] == protocol.Constant, 'outline: the constant ' .. vim.inspect(kinds))
  check(kinds['perimeter'] == nil, 'outline: only what main.q7 defines ' .. vim.inspect(kinds))
end

vim.api.nvim_create_autocmd('VimEnter', {
  callback = function()
    vim.bo.filetype = 'q7'
    local client = vim.lsp.start_client({
      name = 'q7ls',
      cmd = {server},
      root_dir = vim.fn.getcwd(),
      init_options = {debounce = 50},
      handlers = {
        ['textDocument/publishDiagnostics'] = function(err, result, ctx, config)
          if result.uri == vim.uri_from_bufnr(0) then vim.b.q7_published = true end
          vim.lsp.diagnostic.on_publish_diagnostics(err, result, ctx, config)
        end,
      },
    })
    check(client ~= nil, 'q7ls did not start')
    vim.lsp.buf_attach_client(0, client)
    local ok, problem = pcall(function()
      diagnostics_as_typed()
      hovers()
      definitions()
      references()
      completions()
      signature()
      outline()
    end)
    check(ok, tostring(problem))
    finish()
  end,
})
